/*
 * Checks when two articles count as the same one: by DOI, or by name, year, volume and page
 * together. Each article is a few strings that go through one shared record into an identity,
 * which is then looked up in a set the tests share. A lookup that finds nothing adds the article,
 * so the order of calls matters, and the set is emptied before and after each use. Larger runs
 * check that neither growth nor equal hashes lose or mix up an article.
 */
#include "writer/article_set.h"

#include <gtest/gtest.h>

#include <string>

#include "reader/text.h"
#include "writer/citation_key.h"

namespace refmill {
namespace {

// 60 KB each: static, not on the stack.
ArticleRecord record;
// Two, because same() holds both identities at once while the record is refilled in between.
ArticleIdentity first, second;

struct Article {
  const char* doi;
  const char* first_author;
  const char* year;
  const char* volume;
  const char* pages;
  const char* title;
};

const Article MORAN = {"",   "KL Moran, P Ostrova", "1995",
                       "52", "1234-1240",           "Diffuse scattering"};

// The record is cleared first, so that no value of the previous article gets into this identity.
// The base key is made from the record and so has to come after the copies.
void identify(const Article& article, ArticleIdentity& identity) {
  clear_record(record);
  copy_text(record.doi, article.doi);
  copy_text(record.first_author, article.first_author);
  copy_text(record.year, article.year);
  copy_text(record.volume, article.volume);
  copy_text(record.pages, article.pages);
  copy_text(record.title[0], article.title);
  char key[CITATION_KEY_WIDTH];
  identify_article(record, {key, make_base_key(record, key)}, identity);
}

// Whether b is found once a is in the set.
bool same(const Article& a, const Article& b) {
  reset_article_set();
  identify(a, first);
  identify(b, second);
  ArticleMatch match{};
  find_or_add_article(first, {1, 1}, match);
  // A b that matches nothing is added instead; the reset below takes it out again.
  bool found =
      find_or_add_article(second, {0, 2}, match) == ArticleLookup::found;
  reset_article_set();
  return found;
}

Article with_doi(const char* doi, Article article = MORAN) {
  article.doi = doi;
  return article;
}

TEST(ArticleSet, DoiFormsCompareAsDois) {
  static const struct {
    const char* a;
    const char* b;
    bool same;
  } cases[] = {
      {"10.1103/PhysRevB.52.1234", "10.1103/physrevb.52.1234", true},
      {"10.1103/X", "https://doi.org/10.1103/x", true},
      {"10.1103/X", "http://dx.doi.org/10.1103/X", true},
      {"10.1103/X", "doi:10.1103/X", true},
      {"10.1103/X", "DOI: 10.1103/X ", true},
      {"10.1103/X", "10.1103/Y", false},
      // No DOI at all: the names decide, and they differ here.
      {"n/a", "n/a", false},
      {"10.1103", "10.1103", false},
  };
  for (const auto& c : cases) {
    Article other = with_doi(c.b);
    // With another author the names cannot match, so a true result rests on the DOI alone.
    other.first_author = "A Nother";
    EXPECT_EQ(c.same, same(with_doi(c.a), other)) << c.a << " / " << c.b;
  }
}

TEST(ArticleSet, ADoiOfTwoArticlesIsToldApartByYearVolumeAndPage) {
  static const struct {
    const char* year;
    const char* volume;
    const char* pages;
    bool same;
  } cases[] = {
      {"1995", "52", "1234", true},  // The first page is what counts.
      {"", "", "", true},            // Not known is no difference.
      {"1995", "52", "1300-1310", false},
      {"1995", "53", "1234", false},
      {"1996", "52", "1234", false},
  };
  for (const auto& c : cases) {
    // Author and title differ, so the DOI is the only ground for a match, and year, volume and
    // page can only speak against it.
    Article other = {"10.1002/pam.1", "X Else", c.year,
                     c.volume,        c.pages,  "Another title"};
    EXPECT_EQ(c.same, same(with_doi("10.1002/PAM.1"), other))
        << c.year << " " << c.volume << " " << c.pages;
  }
}

TEST(ArticleSet, WithoutADoiNameYearVolumeAndPageMustAllMatch) {
  // An empty volume or page prevents the match here, while in the DOI test above it is passed
  // over.
  static const struct {
    Article other;
    bool same;
    const char* why;
  } cases[] = {
      {MORAN, true, "the same"},
      {{"", "KL MORAN", "1995", "52", "1234", "The DIFFUSE peak"},
       true,
       "case, stop words, other authors and the page range"},
      {{"", "KL Mor\xC3\xA1n", "1995", "52", "1234", "Diffuse"},
       true,
       "an accent"},
      {with_doi("10.1103/X"), true, "one of them with a DOI"},
      {{"", "KL Moran", "1995", "52", "1300", "Diffuse"},
       false,
       "another page"},
      {{"", "KL Moran", "1995", "51", "1234", "Diffuse"},
       false,
       "another volume"},
      {{"", "KL Moran", "1996", "52", "1234", "Diffuse"},
       false,
       "another year"},
      {{"", "KL Moran", "1995", "52", "1234", "Diffusion"},
       false,
       "another word"},
      {{"", "KL Morgan", "1995", "52", "1234", "Diffuse"},
       false,
       "another surname"},
      {{"", "KL Moran", "1995", "52", "", "Diffuse"}, false, "no page"},
      {{"", "KL Moran", "1995", "", "1234", "Diffuse"}, false, "no volume"},
      {{"", "KL Moran", "95", "52", "1234", "Diffuse"},
       false,
       "a year the key lacks"},
      {{"", "", "1995", "52", "1234", "Diffuse"}, false, "no author"},
      {{"", "KL Moran", "1995", "52", "1234", "The"}, false, "no title word"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(c.same, same(MORAN, c.other)) << c.why;
  }
  EXPECT_FALSE(same(with_doi("10.1103/X"), with_doi("10.1103/Y")))
      << "two DOIs that differ, all else equal";
}

// Articles that differ in one value only, one of them with a DOI.
Article numbered(int i, char (&pages)[16]) {
  // Article i gets page 1000 + i. The result points into the caller's buffer and holds only until
  // the next call with it.
  std::snprintf(pages, sizeof pages, "%d", 1000 + i);
  Article article = MORAN;
  article.pages = pages;
  // The even articles share this DOI, so only the page tells them apart; the odd ones match by
  // their other values.
  if (i % 2 == 0) article.doi = "10.1/shared";
  return article;
}

void expect_found_exactly(int count) {
  char pages[16];
  for (int i = 0; i < count; ++i) {
    identify(numbered(i, pages), first);
    ArticleMatch match{};
    ASSERT_EQ(ArticleLookup::found, find_or_add_article(first, {1, 1}, match))
        << i;
    EXPECT_EQ(std::uint64_t(10 * i), match.origin.line);
    EXPECT_EQ(7u, match.origin.file);
    EXPECT_EQ(i % 2 == 0, match.by_doi) << i;
  }
  identify(numbered(count, pages), first);
  ArticleMatch match{};
  EXPECT_EQ(ArticleLookup::added, find_or_add_article(first, {1, 1}, match));
}

void add_numbered(int count) {
  char pages[16];
  for (int i = 0; i < count; ++i) {
    identify(numbered(i, pages), first);
    ArticleMatch match{};
    ASSERT_EQ(ArticleLookup::added,
              find_or_add_article(first, {7, std::uint64_t(10 * i)}, match));
  }
}

TEST(ArticleSet, FindsEachArticleAsTheTableGrows) {
  reset_article_set();
  add_numbered(5000);
  expect_found_exactly(5000);
  reset_article_set();
}

TEST(ArticleSet, ValuesDecideWhenAllHashesCollide) {
  reset_article_set();
  // Switched on while the set is empty and kept on through both helpers. A failed ASSERT leaves
  // only its helper, so the flag is still cleared below.
  article_hashes_collide = true;
  add_numbered(300);
  expect_found_exactly(300);
  article_hashes_collide = false;
  reset_article_set();
}

TEST(ArticleSet, AnArticleThatCanMatchNothingTakesNoRoom) {
  reset_article_set();
  // Without DOI, volume and page nothing can match it: it is reported as added, yet the set stays
  // at 0 bytes.
  identify({"", "KL Moran", "1995", "", "", "Diffuse"}, first);
  ArticleMatch match{};
  ASSERT_EQ(ArticleLookup::added, find_or_add_article(first, {0, 1}, match));
  EXPECT_EQ(0u, article_set_bytes());
  reset_article_set();
}

}  // namespace
}  // namespace refmill
