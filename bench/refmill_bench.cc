// refmill_bench: Google Benchmark figures for the hot paths of a run, all in
// memory, so that a slower line reader, author rewrite or writer shows as a
// smaller MB/s figure without a disk in the way.
//
// The export read is examples/medium.ccod, or the file that the variable
// REFMILL_BENCH_EXPORT names (an export of bench/run's generator, say).
// Option sets, the benchmarks' argument: 0 the default BibTeX run,
// 1 "-k -a -d -n -p -,", 2 "-P -a", 3 "-K".

#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "cli/convert.h"
#include "cli/settings.h"
#include "platform/console.h"
#include "platform/dos_text.h"
#include "reader/article_record.h"
#include "reader/line_reader.h"
#include "reader/record_reader.h"
#include "writer/author_rewrite.h"
#include "writer/bibtex_writer.h"
#include "writer/citation_key.h"
#include "writer/journal_names.h"
#include "writer/physrev_writer.h"

namespace refmill {

// Records the writer benchmarks write per iteration: enough to mix short
// and long ones, few enough (60 KB each) to stay in memory easily.
static constexpr std::size_t WRITER_RECORDS = 256;

static const std::string& export_text() {
  static const std::string text = [] {
    const char* path = std::getenv("REFMILL_BENCH_EXPORT");
    std::string name = path != nullptr && *path != '\0' ? path
                                                        : REFMILL_EXAMPLES
                           "/medium.ccod";
    std::string bytes;
    if (std::FILE* file = std::fopen(name.c_str(), "rb")) {
      char chunk[65536];
      std::size_t count;
      while ((count = std::fread(chunk, 1, sizeof chunk, file)) > 0) {
        bytes.append(chunk, count);
      }
      std::fclose(file);
    }
    if (bytes.empty()) {
      std::fprintf(stderr, "refmill_bench: cannot read %s\n", name.c_str());
      std::exit(1);
    }
    return bytes;
  }();
  return text;
}

// The entry the writers gather in, its options set with the option set.
static WriterOptions options;
static Entry entry{};

static void apply_option_set(std::int64_t option_set) {
  settings = Settings();
  if (option_set == 1) {
    settings.write_keywords = true;
    settings.write_abstract = true;
    settings.write_address = true;
    settings.use_abstract_label = true;
    settings.first_page_only = false;
    settings.commas_to_and = true;
  } else if (option_set == 2) {
    settings.output_format = 'P';
    settings.write_abstract = true;
  } else if (option_set == 3) {
    settings.write_keys = true;
  }
  options = writer_options();
  entry.options = &options;
}

// The reader of the settings that apply_option_set() left.
static RecordReader settings_reader() {
  return make_record_reader(reader_options());
}

// A key set of the program's size, emptied by the benchmarks that fill it.
static std::uint32_t key_slots[KEY_SET_SLOTS];
static KeySet key_set{key_slots, KEY_SET_SLOTS, 0};

static void open_export() {
  const std::string& text = export_text();
  open_text_input_memory(input_stream, text.data(), text.size());
  reset_line_reader();
}

// The output of one pass over the export: far more than any option set
// writes of it, so that nothing is dropped.
static char* output_target(std::size_t& capacity) {
  static std::vector<char> target(4 * export_text().size() + (1 << 20));
  capacity = target.size();
  return target.data();
}

static void open_sink() {
  std::size_t capacity;
  char* target = output_target(capacity);
  open_text_output_memory(output_stream, target, capacity);
}

// The records of the export as the reader leaves them for a run with the
// given option set, or with the author rewrite off when raw_authors is set.
static std::unique_ptr<ArticleRecord[]> read_records(std::int64_t option_set,
                                                     bool raw_authors,
                                                     std::size_t& count) {
  apply_option_set(option_set);
  if (raw_authors) {
    settings.dot_initials = false;
    settings.commas_to_and = false;
  }
  std::unique_ptr<ArticleRecord[]> records(new ArticleRecord[WRITER_RECORDS]());
  const RecordReader reader = settings_reader();
  open_export();
  count = 0;
  while (count < WRITER_RECORDS && !input_stream.at_end) {
    bad_line = false;
    clear_record(records[count]);
    read_record(reader, records[count]);
    if (!bad_line) ++count;
  }
  return records;
}

// The bytes the records' text fields hold, for a figure in MB/s.
static std::size_t record_bytes(const ArticleRecord* records,
                                std::size_t count) {
  std::size_t bytes = 0;
  auto add_field = [&](const char(*slots)[SLOT_WIDTH], std::size_t n) {
    for (std::size_t i = 0; i < n && (i == 0 || slots[i][0] != '\0'); ++i) {
      bytes += std::strlen(slots[i]);
    }
  };
  for (std::size_t i = 0; i < count; ++i) {
    const ArticleRecord& r = records[i];
    add_field(r.authors, FIELD_SLOTS);
    add_field(r.title, FIELD_SLOTS);
    add_field(r.keywords, FIELD_SLOTS);
    add_field(r.address, FIELD_SLOTS);
    add_field(r.abstract, LONG_FIELD_SLOTS);
    bytes += std::strlen(r.journal) + std::strlen(r.volume) +
             std::strlen(r.pages) + std::strlen(r.year) +
             std::strlen(r.document);
  }
  return bytes;
}

// The reference: copying the export, the least any one-pass filter does.
static void BM_CopyExport(benchmark::State& state) {
  const std::string& text = export_text();
  std::size_t capacity;
  char* target = output_target(capacity);
  for (auto _ : state) {
    std::memcpy(target, text.data(), text.size());
    benchmark::DoNotOptimize(target);
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(
      static_cast<std::int64_t>(state.iterations() * text.size()));
}
BENCHMARK(BM_CopyExport);

// Splitting the export into lines: block reads, CR dropping, Ctrl-Z checks.
static void BM_ReadTextLine(benchmark::State& state) {
  const std::string& text = export_text();
  char line[LINE_BUFFER_SIZE];
  std::size_t lines = 0;
  for (auto _ : state) {
    open_text_input_memory(input_stream, text.data(), text.size());
    while (!input_stream.at_end) {
      benchmark::DoNotOptimize(
          read_text_line(input_stream, line, LINE_READ_LENGTH));
      ++lines;
    }
  }
  state.SetBytesProcessed(
      static_cast<std::int64_t>(state.iterations() * text.size()));
  state.counters["lines"] = benchmark::Counter(static_cast<double>(lines),
                                               benchmark::Counter::kIsRate);
}
BENCHMARK(BM_ReadTextLine);

// The same lines classified by the tagged line reader.
static void BM_ReadLine(benchmark::State& state) {
  const std::string& text = export_text();
  for (auto _ : state) {
    open_export();
    while (!input_stream.at_end) read_line();
    benchmark::DoNotOptimize(line_state.line_buffer);
  }
  state.SetBytesProcessed(
      static_cast<std::int64_t>(state.iterations() * text.size()));
}
BENCHMARK(BM_ReadLine);

// Framing records and capturing their fields, without writing them.
static void BM_ReadRecords(benchmark::State& state) {
  const std::string& text = export_text();
  static ArticleRecord record;
  for (auto _ : state) {
    apply_option_set(state.range(0));
    const RecordReader reader = settings_reader();
    open_export();
    while (!input_stream.at_end) {
      bad_line = false;
      clear_record(record);
      read_record(reader, record);
    }
    benchmark::DoNotOptimize(&record);
  }
  state.SetBytesProcessed(
      static_cast<std::int64_t>(state.iterations() * text.size()));
}
BENCHMARK(BM_ReadRecords)->Arg(0)->Arg(1)->Arg(2);

// Dots after initials (every option set), and " and" for commas (set 1).
static void BM_RewriteAuthors(benchmark::State& state) {
  std::size_t count;
  std::unique_ptr<ArticleRecord[]> records = read_records(0, true, count);
  static char authors[FIELD_SLOTS][SLOT_WIDTH];
  std::size_t bytes = 0;
  for (std::size_t i = 0; i < count; ++i) {
    for (std::size_t s = 0; s < FIELD_SLOTS; ++s) {
      bytes += std::strlen(records[i].authors[s]);
    }
  }
  apply_option_set(state.range(0));
  const AuthorForm form = reader_options().author_form;
  for (auto _ : state) {
    for (std::size_t i = 0; i < count; ++i) {
      // Only the slots in use, so that the copy costs little beside the
      // rewrite.
      std::size_t s = 0;
      for (; s + 1 < FIELD_SLOTS && records[i].authors[s][0] != '\0'; ++s) {
        std::strcpy(authors[s], records[i].authors[s]);
      }
      authors[s][0] = '\0';
      rewrite_authors(authors, form);
      benchmark::DoNotOptimize(authors);
    }
  }
  state.SetBytesProcessed(
      static_cast<std::int64_t>(state.iterations() * bytes));
}
BENCHMARK(BM_RewriteAuthors)->Arg(0)->Arg(1);

// BibTeX entries of records read for option set 0 or 1, into memory.
static void BM_WriteBibtex(benchmark::State& state) {
  std::size_t count;
  std::unique_ptr<ArticleRecord[]> records =
      read_records(state.range(0), false, count);
  for (auto _ : state) {
    open_sink();
    for (std::size_t i = 0; i < count; ++i)
      write_bibtex_entry(entry, records[i]);
    flush_text(output_stream);
    benchmark::DoNotOptimize(output_stream.memory_size);
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(
      state.iterations() * record_bytes(records.get(), count)));
}
BENCHMARK(BM_WriteBibtex)->Arg(0)->Arg(1);

// Phys. Rev. items of records read for option set 2, into memory.
static void BM_WritePhysRev(benchmark::State& state) {
  std::size_t count;
  std::unique_ptr<ArticleRecord[]> records = read_records(2, false, count);
  for (auto _ : state) {
    open_sink();
    for (std::size_t i = 0; i < count; ++i)
      write_physrev_item(entry, records[i]);
    flush_text(output_stream);
    benchmark::DoNotOptimize(output_stream.memory_size);
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(
      state.iterations() * record_bytes(records.get(), count)));
}
BENCHMARK(BM_WritePhysRev);

// The journals of the records read for option set 0 in the ISO 4 style of
// -M: argument 0 with the forms kept from the first pass, as a run keeps
// them; 1 with them forgotten before each pass, so that each journal's
// form is made once a pass, as in the first pass of a run.
static void BM_JournalForms(benchmark::State& state) {
  std::size_t count;
  std::unique_ptr<ArticleRecord[]> records = read_records(0, false, count);
  reset_journal_names();
  for (auto _ : state) {
    if (state.range(0) == 1) reset_journal_names();
    for (std::size_t i = 0; i < count; ++i) {
      benchmark::DoNotOptimize(
          journal_form(records[i].journal, JournalStyle::iso4)[0]);
    }
  }
  state.SetItemsProcessed(
      static_cast<std::int64_t>(state.iterations() * count));
}
BENCHMARK(BM_JournalForms)->Arg(0)->Arg(1);

// The base keys of records read for -K, and whole keys: base keys made
// unique in a key set of the program's size, emptied for every pass.
static void BM_CitationKeys(benchmark::State& state) {
  std::size_t count;
  std::unique_ptr<ArticleRecord[]> records = read_records(3, false, count);
  for (auto _ : state) {
    state.PauseTiming();
    clear_key_set(key_set);
    state.ResumeTiming();
    for (std::size_t i = 0; i < count; ++i) {
      if (state.range(0) == 0) {
        make_base_key(records[i], records[i].key);
      } else {
        assign_citation_key(key_set, records[i]);
      }
      benchmark::DoNotOptimize(records[i].key);
    }
  }
  state.SetItemsProcessed(
      static_cast<std::int64_t>(state.iterations() * count));
}
BENCHMARK(BM_CitationKeys)->Arg(0)->Arg(1);

// Keys of many records, as a large export makes them: the key set's blocks
// then miss the caches, as in a run, where the few hundred records above
// find them all in the cache. Each record's surname and title word, of
// random letters, are made beforehand. Argument 0: every base key new, as
// in a real export; 1: each base key twice, the second time far from the
// first, as half the records of bench/run's exports are.
static void BM_CitationKeysOfManyRecords(benchmark::State& state) {
  constexpr std::size_t BASES = 200000;
  struct Parts {
    char author[16];
    char title[16];
  };
  static const std::vector<Parts> parts = [] {
    std::vector<Parts> made(BASES);
    std::uint64_t random = 1;
    auto letters = [&](char* out, std::size_t count) {
      for (std::size_t i = 0; i < count; ++i) {
        random = random * 6364136223846793005u + 1442695040888963407u;
        out[i] = static_cast<char>('a' + (random >> 33) % 26);
      }
      out[count] = '\0';
    };
    for (Parts& p : made) {
      std::memcpy(p.author, "KL ", 3);
      letters(p.author + 3, 8);
      p.author[3] = static_cast<char>(p.author[3] - 'a' + 'A');
      letters(p.title, 9);
    }
    return made;
  }();
  std::vector<std::uint32_t> order;
  for (std::uint32_t i = 0; i < BASES; ++i) order.push_back(i);
  if (state.range(0) == 1) {
    // The repeats in a fixed shuffled order, each after its first.
    std::vector<std::uint32_t> again(order);
    std::uint64_t random = 7;
    for (std::size_t i = again.size() - 1; i > 0; --i) {
      random = random * 6364136223846793005u + 1442695040888963407u;
      std::swap(again[i], again[(random >> 33) % (i + 1)]);
    }
    std::vector<std::uint32_t> mixed;
    std::size_t next_again = 0;
    for (std::uint32_t i = 0; i < BASES; ++i) {
      mixed.push_back(i);
      while (next_again < again.size() && again[next_again] <= i) {
        mixed.push_back(again[next_again++]);
      }
    }
    while (next_again < again.size()) mixed.push_back(again[next_again++]);
    order = mixed;
  }
  static ArticleRecord record;
  clear_record(record);
  std::memcpy(record.year, "1995", 5);
  for (auto _ : state) {
    state.PauseTiming();
    clear_key_set(key_set);
    state.ResumeTiming();
    for (std::uint32_t index : order) {
      std::memcpy(record.first_author, parts[index].author, 16);
      std::memcpy(record.title[0], parts[index].title, 16);
      assign_citation_key(key_set, record);
      benchmark::DoNotOptimize(record.key);
    }
  }
  state.SetItemsProcessed(
      static_cast<std::int64_t>(state.iterations() * order.size()));
}
BENCHMARK(BM_CitationKeysOfManyRecords)->Arg(0)->Arg(1);

// The whole record loop of a run over the export in memory: the figure to
// compare with BM_CopyExport.
static void BM_ConvertRecords(benchmark::State& state) {
  const std::string& text = export_text();
  std::uint64_t items = 0;
  for (auto _ : state) {
    // Every pass a run of its own, the key set emptied outside the timing.
    state.PauseTiming();
    reset_conversion();
    state.ResumeTiming();
    apply_option_set(state.range(0));
    open_export();
    open_sink();
    items = convert_records();
    flush_text(output_stream);
    benchmark::DoNotOptimize(items);
  }
  state.SetBytesProcessed(
      static_cast<std::int64_t>(state.iterations() * text.size()));
  state.counters["items"] = static_cast<double>(items);
  state.counters["output_bytes"] =
      static_cast<double>(output_stream.memory_size);
}
BENCHMARK(BM_ConvertRecords)->Arg(0)->Arg(1)->Arg(2)->Arg(3);

}  // namespace refmill

BENCHMARK_MAIN();
