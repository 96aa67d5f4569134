// The display probe: where a DISPLAY name leads, and whether a display there
// answers, against stand-in servers that answer, refuse or stay silent, and a
// real X server where there is one.
#include "platform/display_probe.h"

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include "support/x_display.h"

namespace {

using namespace std::chrono_literals;

// Short enough to keep the tests fast, long enough for a loaded machine to
// answer from a server on the same machine.
constexpr int kProbeMs = 1000;
constexpr int kSilentProbeMs = 200;

struct NameCase {
  const char* name;
  std::vector<std::string> unixSockets;
  std::string tcpHost;
  int tcpPort;
};

TEST(ParseXDisplayNameTest, FindsTheSocketsAndThePortTheXLibraryWouldTry) {
  const std::vector<std::string> local0 = {"@/tmp/.X11-unix/X0", "/tmp/.X11-unix/X0"};
  const std::vector<std::string> local12 = {"@/tmp/.X11-unix/X12", "/tmp/.X11-unix/X12"};
  const NameCase cases[] = {
      {":0", local0, "localhost", 6000},
      {":0.1", local0, "localhost", 6000},
      {":12", local12, "localhost", 6012},
      {"unix:0", local0, "localhost", 6000},
      {"unix/:0", local0, "", 0},
      {"unix/anything:12", local12, "", 0},
      {"localhost:10.0", {}, "localhost", 6010},
      {"127.0.0.1:3", {}, "127.0.0.1", 6003},
      {"tcp/host.example:1", {}, "host.example", 6001},
      {"inet6/[::1]:2", {}, "::1", 6002},
      {"[::1]:2", {}, "::1", 6002},
      {"::1:2", {}, "::1", 6002},
      {"/run/x/socket", {"/run/x/socket"}, "", 0},
      {"/run/x/socket:0.0", {"/run/x/socket:0.0", "/run/x/socket"}, "", 0},
      // Local sockets only past the last TCP port.
      {":60000", {"@/tmp/.X11-unix/X60000", "/tmp/.X11-unix/X60000"}, "", 0},
      // Names that lead nowhere.
      {"", {}, "", 0},
      {"0", {}, "", 0},
      {":", {}, "", 0},
      {":x", {}, "", 0},
      {":0.", {}, "", 0},
      {"host:", {}, "", 0},
      {"host::0", {}, "", 0},
      {"decnet/host:0", {}, "", 0},
      {"host:99999999", {}, "", 0},
      {"remote:70000", {}, "", 0},
  };
  for (const NameCase& c : cases) {
    SCOPED_TRACE(c.name);
    const XDisplayAddress address = ParseXDisplayName(c.name);
    EXPECT_EQ(address.unixSockets, c.unixSockets);
    EXPECT_EQ(address.tcpHost, c.tcpHost);
    EXPECT_EQ(address.tcpPort, c.tcpPort);
  }
}

TEST(XDisplayAnswersTest, AServerThatRefusesAnswers) {
  StubDisplay refusing(StubDisplay::Behaviour::refusing, StubDisplay::Protocol::x11);
  ASSERT_FALSE(refusing.name().empty()) << "no free port for the stand-in server";
  EXPECT_TRUE(XDisplayAnswers(refusing.name(), kProbeMs));
}

TEST(XDisplayAnswersTest, AServerThatAcceptsAndNeverAnswersDoesNot) {
  StubDisplay silent(StubDisplay::Behaviour::silent, StubDisplay::Protocol::x11);
  ASSERT_FALSE(silent.name().empty()) << "no free port for the stand-in server";
  EXPECT_FALSE(XDisplayAnswers(silent.name(), kSilentProbeMs));
}

TEST(XDisplayAnswersTest, NoServerAtTheNameDoesNot) {
  for (const char* name : {":59999", "127.0.0.1:59000", "", "nonsense"}) {
    SCOPED_TRACE(name);
    EXPECT_FALSE(XDisplayAnswers(name, kProbeMs));
  }
}

TEST(XDisplayAnswersTest, ARealXServerAnswers) {
  if (!MissingWindowTool().empty()) GTEST_SKIP() << MissingWindowTool() << " is not installed";
  VirtualDisplay display(20s);
  if (display.name().empty()) GTEST_SKIP() << "Xvfb did not start";
  EXPECT_TRUE(XDisplayAnswers(display.name(), kProbeMs));
  // The server goes on serving clients after the probe.
  EXPECT_EQ(display.RunClient({"xdotool", "getdisplaygeometry"}).exitStatus, 0);
}

TEST(WaylandDisplayAnswersTest, AnswersOnlyFromACompositorThatAnswers) {
  StubDisplay refusing(StubDisplay::Behaviour::refusing, StubDisplay::Protocol::wayland);
  StubDisplay silent(StubDisplay::Behaviour::silent, StubDisplay::Protocol::wayland);
  ASSERT_FALSE(refusing.name().empty());
  ASSERT_FALSE(silent.name().empty());
  EXPECT_TRUE(WaylandDisplayAnswers(refusing.name(), "", kProbeMs));
  EXPECT_FALSE(WaylandDisplayAnswers(silent.name(), "", kSilentProbeMs));

  // A name without a slash is a socket in the runtime directory.
  const std::string path = refusing.name();
  const std::size_t slash = path.rfind('/');
  const std::string dir = path.substr(0, slash);
  const std::string name = path.substr(slash + 1);
  EXPECT_TRUE(WaylandDisplayAnswers(name, dir, kProbeMs));
  EXPECT_FALSE(WaylandDisplayAnswers(name, "", kProbeMs)) << "no runtime directory";
  EXPECT_FALSE(WaylandDisplayAnswers("wayland-none", dir, kProbeMs));
  EXPECT_FALSE(WaylandDisplayAnswers("", dir, kProbeMs));
}

}  // namespace
