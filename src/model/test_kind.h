// The kinds of test a mirror can be read with, and how its light source sits,
// with the one table of the names each is given.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

enum class TestKind : std::uint8_t { foucault = 0, caustic = 1, poorMan = 2 };

// Stored as one byte, true for a source that moves with the knife-edge.
enum class SourceMode : bool { fixed = false, moving = true };

// The names of a test: `key` in sheets and exports, `summaryName` as summary
// line 2 shows it, `fileName` as a classic measurement file names it, and
// `description` as the report names it.
struct TestKindNames {
  TestKind kind;
  const char* key;
  std::string_view summaryName;
  const char* fileName;
  const char* description;
};

// Indexed by TestKind.
inline constexpr std::array<TestKindNames, 3> kTestKinds = {{
    {TestKind::foucault, "foucault", "Foucault", "Foucault", "Foucault (knife-edge)"},
    {TestKind::caustic, "caustic", "caustic", "Caustic", "caustic"},
    {TestKind::poorMan, "poorman", "poor-man", "Poor man's caustic", "poor man's caustic"},
}};

inline const TestKindNames& NamesOf(TestKind kind) { return kTestKinds[std::size_t(kind)]; }

inline std::string_view TestName(TestKind kind) { return NamesOf(kind).summaryName; }

// "foucault", "caustic" or "poorman": the test as sheets and exports name it.
inline const char* TestKey(TestKind kind) { return NamesOf(kind).key; }

// "moving" or "fixed": the source as sheets and exports name it.
inline const char* SourceKey(SourceMode mode) {
  return mode == SourceMode::moving ? "moving" : "fixed";
}
