// The kinds of test a mirror can be read with, and how its light source sits.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

enum class TestKind : std::uint8_t { foucault = 0, caustic = 1, poorMan = 2 };

// Stored as one byte, true for a source that moves with the knife-edge.
enum class SourceMode : bool { fixed = false, moving = true };

// Names of the tests as summary line 2 shows them, indexed by TestKind.
inline constexpr std::array<std::string_view, 3> testNames = {"Foucault", "caustic", "poor-man"};

inline std::string_view TestName(TestKind kind) { return testNames[std::size_t(kind)]; }
