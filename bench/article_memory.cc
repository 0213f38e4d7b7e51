// refmill_article_memory: loads .bib files as -A does and prints what the
// set of articles holds on the heap, in all and for each entry, and how long
// the loading took.
//
// Usage: refmill_article_memory FILE.bib...

#include <time.h>

#include <cstdio>

#include "cli/convert.h"
#include "cli/settings.h"
#include "platform/console.h"
#include "writer/article_set.h"

int main(int argc, char** argv) {
  using namespace refmill;
  for (int i = 1; i < argc && i <= Settings::MAX_BIBLIOGRAPHIES; ++i) {
    settings.bibliography_names[settings.bibliography_count++] = argv[i];
  }
  attach_text_output(standard_output, 2);
  timespec start, end;
  clock_gettime(CLOCK_MONOTONIC, &start);
  bool loaded = load_bibliographies();
  clock_gettime(CLOCK_MONOTONIC, &end);
  flush_text(standard_output);
  if (!loaded) return 1;
  double seconds = static_cast<double>(end.tv_sec - start.tv_sec) +
                   static_cast<double>(end.tv_nsec - start.tv_nsec) * 1e-9;
  std::printf("articles %zu, bytes %zu (%.1f an article), loaded in %.3f s\n",
              article_count(), article_set_bytes(),
              static_cast<double>(article_set_bytes()) /
                  static_cast<double>(article_count() ? article_count() : 1),
              seconds);
  return 0;
}
