// Group lookups in address books of 1,000, 10,000 and 100,000 cards with 100 groups
// (every person in one group), against parsing the same vCard file in the same run.
// Counters:
//   lookup_ms  one round of lookups: the members of every group, or the groups of 1,000
//              persons spread over the book
//   parse_ms   ParseVCards over the whole file
//   ratio      lookup time / parse time; it stays flat when lookups grow with the book
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "platform/system/address_book.h"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

constexpr int kGroups = 100;
constexpr int kSampledPersons = 1000;

std::string Uuid(std::mt19937_64& random) {
  char text[37];
  const std::uint64_t a = random(), b = random();
  std::snprintf(text, sizeof text, "%08x-%04x-4%03x-%04x-%012llx", static_cast<unsigned>(a >> 32),
                static_cast<unsigned>(a >> 16) & 0xFFFF, static_cast<unsigned>(a) & 0xFFF,
                0x8000 | (static_cast<unsigned>(b >> 48) & 0x3FFF),
                static_cast<unsigned long long>(b & 0xFFFFFFFFFFFFull));
  return text;
}

// A book of persons cards with kGroups groups, person i a member of group i % kGroups,
// written as a 4.0 file in a folder of its own.
class Book {
 public:
  explicit Book(int persons) {
    std::string pattern = (fs::temp_directory_path() / "ombrel-ab-bench-XXXXXX").string();
    if (!mkdtemp(pattern.data())) std::abort();
    folder_ = pattern;
    std::mt19937_64 random(42);
    std::vector<std::string> ids;
    for (int i = 0; i < persons; ++i) {
      ids.push_back(Uuid(random));
      text_ += "BEGIN:VCARD\r\nVERSION:4.0\r\nUID:urn:uuid:" + ids.back() + "\r\nFN:Person " +
               std::to_string(i) + "\r\nN:" + std::to_string(i) +
               ";Person;;;\r\nTEL;TYPE=work,fax:+1 555 " + std::to_string(100000 + i) +
               "\r\nEMAIL;TYPE=work:p" + std::to_string(i) + "@example.org\r\nEND:VCARD\r\n";
    }
    for (int g = 0; g < kGroups; ++g) {
      text_ += "BEGIN:VCARD\r\nVERSION:4.0\r\nKIND:group\r\nUID:urn:uuid:" + Uuid(random) +
               "\r\nFN:Group " + std::to_string(g) + "\r\n";
      for (int i = g; i < persons; i += kGroups) text_ += "MEMBER:urn:uuid:" + ids[i] + "\r\n";
      text_ += "END:VCARD\r\n";
    }
    const std::string path = folder_ + "/contacts.vcf";
    std::ofstream(path, std::ios::binary) << text_;
    OSStatus status = noErr;
    book_ = sys::ABAddressBook::Open(path, &status);
    if (!book_ || status != noErr) std::abort();
    groups_ = book_->groups();
    const auto people = book_->people();
    const std::size_t step = std::max<std::size_t>(1, people.size() / kSampledPersons);
    for (std::size_t i = 0; i < people.size() && sampled_.size() < kSampledPersons; i += step)
      sampled_.push_back(people[i]);
  }
  ~Book() {
    std::error_code ec;
    fs::remove_all(folder_, ec);
  }

  const std::string& text() const { return text_; }
  const sys::ABAddressBook& book() const { return *book_; }
  const std::vector<cf::Ref<sys::ABGroup>>& groups() const { return groups_; }
  const std::vector<cf::Ref<sys::ABPerson>>& sampled() const { return sampled_; }

 private:
  std::string folder_, text_;
  std::unique_ptr<sys::ABAddressBook> book_;
  std::vector<cf::Ref<sys::ABGroup>> groups_;
  std::vector<cf::Ref<sys::ABPerson>> sampled_;
};

// Runs lookup (which returns how many records it found) and the parse of the same file,
// each iteration, and reports both and their ratio.
template <class Lookup>
void Measure(benchmark::State& state, const Book& book, std::size_t expected, Lookup lookup) {
  Clock::duration looking{}, parsing{};
  for (auto _ : state) {
    auto start = Clock::now();
    const std::size_t found = lookup();
    looking += Clock::now() - start;
    if (found != expected) state.SkipWithError("lookups found the wrong records");

    start = Clock::now();
    std::vector<sys::VCard> cards;
    std::string error;
    if (sys::ParseVCards(book.text(), &cards, &error) != noErr) state.SkipWithError("no parse");
    benchmark::DoNotOptimize(cards.data());
    parsing += Clock::now() - start;
  }
  const double n = static_cast<double>(state.iterations());
  state.counters["lookup_ms"] = std::chrono::duration<double, std::milli>(looking).count() / n;
  state.counters["parse_ms"] = std::chrono::duration<double, std::milli>(parsing).count() / n;
  state.counters["ratio"] = static_cast<double>(looking.count()) / parsing.count();
  state.counters["cards"] = static_cast<double>(state.range(0) + kGroups);
}

void BM_MembersOfEveryGroup(benchmark::State& state) {
  const Book book(static_cast<int>(state.range(0)));
  Measure(state, book, static_cast<std::size_t>(state.range(0)), [&] {
    std::size_t found = 0;
    for (const auto& group : book.groups()) found += book.book().membersOfGroup(group.get()).size();
    return found;
  });
}

void BM_GroupsOfPersons(benchmark::State& state) {
  const Book book(static_cast<int>(state.range(0)));
  Measure(state, book, book.sampled().size(), [&] {
    std::size_t found = 0;
    for (const auto& person : book.sampled())
      found += book.book().groupsOfRecord(person.get()).size();
    return found;
  });
}

BENCHMARK(BM_MembersOfEveryGroup)
    ->Arg(1000)
    ->Arg(10000)
    ->Arg(100000)
    ->Unit(benchmark::kMillisecond)
    ->MinTime(1.0);
BENCHMARK(BM_GroupsOfPersons)
    ->Arg(1000)
    ->Arg(10000)
    ->Arg(100000)
    ->Unit(benchmark::kMillisecond)
    ->MinTime(1.0);

}  // namespace

BENCHMARK_MAIN();
