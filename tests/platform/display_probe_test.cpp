// The display probe: where a DISPLAY name leads, and whether a display there
// answers, against stand-in servers that answer, refuse or stay silent, and a
// real X server where there is one.
#include "display/display_probe.h"

#include <gtest/gtest.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "support/run_program.h"
#include "support/scoped_environment.h"
#include "support/x_display.h"

namespace {

using namespace std::chrono_literals;

// Short enough to keep the tests fast, long enough for a loaded machine to
// answer from a server on the same machine.
constexpr int kProbeMs = 1000;
constexpr int kSilentProbeMs = 200;

// One entry of an X authority file: family, address, display number, name
// and data, the counts big-endian.
std::string AuthorityEntry(int family, const std::string& address, const std::string& number,
                           const std::string& name, const std::string& data) {
  std::string entry;
  const auto number16 = [&entry](std::size_t n) {
    entry += char(n >> 8);
    entry += char(n & 0xFF);
  };
  number16(std::size_t(family));
  for (const std::string* field : {&address, &number, &name, &data}) {
    number16(field->size());
    entry += *field;
  }
  return entry;
}

struct NameCase {
  const char* name;
  std::vector<std::string> unixSockets;
  std::string tcpHost;
  int tcpPort;
  int number;
};

TEST(ParseXDisplayNameTest, FindsTheSocketsAndThePortTheXLibraryWouldTry) {
  const std::vector<std::string> local0 = {"@/tmp/.X11-unix/X0", "/tmp/.X11-unix/X0"};
  const std::vector<std::string> local12 = {"@/tmp/.X11-unix/X12", "/tmp/.X11-unix/X12"};
  const NameCase cases[] = {
      {":0", local0, "localhost", 6000, 0},
      {":0.1", local0, "localhost", 6000, 0},
      {":12", local12, "localhost", 6012, 12},
      {"unix:0", local0, "localhost", 6000, 0},
      {"unix/:0", local0, "", 0, 0},
      {"unix/anything:12", local12, "", 0, 12},
      {"localhost:10.0", {}, "localhost", 6010, 10},
      {"127.0.0.1:3", {}, "127.0.0.1", 6003, 3},
      {"tcp/host.example:1", {}, "host.example", 6001, 1},
      {"inet6/[::1]:2", {}, "::1", 6002, 2},
      {"[::1]:2", {}, "::1", 6002, 2},
      {"::1:2", {}, "::1", 6002, 2},
      {"/run/x/socket", {"/run/x/socket"}, "", 0, -1},
      {"/run/x/socket:7.0", {"/run/x/socket:7.0", "/run/x/socket"}, "", 0, 7},
      // Local sockets only past the last TCP port.
      {":60000", {"@/tmp/.X11-unix/X60000", "/tmp/.X11-unix/X60000"}, "", 0, 60000},
      // Names that lead nowhere.
      {"", {}, "", 0, -1},
      {"0", {}, "", 0, -1},
      {":", {}, "", 0, -1},
      {":x", {}, "", 0, -1},
      {":0.", {}, "", 0, -1},
      {"host:", {}, "", 0, -1},
      {"host::0", {}, "", 0, -1},
      {"decnet/host:0", {}, "", 0, -1},
      {"host:99999999", {}, "", 0, -1},
  };
  for (const NameCase& c : cases) {
    SCOPED_TRACE(c.name);
    const XDisplayAddress address = ParseXDisplayName(c.name);
    EXPECT_EQ(address.unixSockets, c.unixSockets);
    EXPECT_EQ(address.tcpHost, c.tcpHost);
    EXPECT_EQ(address.tcpPort, c.tcpPort);
    if (address.unixSockets.empty() && address.tcpHost.empty()) continue;
    EXPECT_EQ(address.number, c.number);
  }
  // A number past the TCP ports leaves a remote display nothing to try.
  const XDisplayAddress far = ParseXDisplayName("remote:70000");
  EXPECT_TRUE(far.unixSockets.empty() && far.tcpHost.empty());
}

TEST(XAuthorityCookieTest, TakesThisMachinesEntryThenAWildcardThenAnyOther) {
  constexpr int kLocal = 256, kWild = 65535, kInternet = 0;
  const std::string cookie = "MIT-MAGIC-COOKIE-1";
  const std::string file =
      AuthorityEntry(kInternet, "\x7f\0\0\x01", "10", cookie, "tcp-entry-10") +
      AuthorityEntry(kLocal, "otherhost", "10", cookie, "other-host-10") +
      AuthorityEntry(kLocal, "thishost", "10", "XDM-AUTHORIZATION-1", "not-a-cookie") +
      AuthorityEntry(kWild, "", "11", cookie, "wild-11") +
      AuthorityEntry(kLocal, "thishost", "10", cookie, std::string("this\0host-10", 12)) +
      AuthorityEntry(kLocal, "otherhost", "11", cookie, "other-host-11") +
      AuthorityEntry(kLocal, "thishost", "1", cookie, "this-host-1");
  ScratchDirectory dir;
  {
    const ScopedEnvironment authority("XAUTHORITY", dir.Write("Xauthority", file).string());
    EXPECT_EQ(XAuthorityCookie(10, "thishost"), std::string("this\0host-10", 12));
    EXPECT_EQ(XAuthorityCookie(11, "thishost"), "wild-11");
    EXPECT_EQ(XAuthorityCookie(10, "elsewhere"), "tcp-entry-10");
    EXPECT_EQ(XAuthorityCookie(1, "thishost"), "this-host-1");
    EXPECT_EQ(XAuthorityCookie(2, "thishost"), "");
  }
  {
    const ScopedEnvironment authority("XAUTHORITY", (dir.path() / "none").string());
    EXPECT_EQ(XAuthorityCookie(10, "thishost"), "");
  }
  // A file cut inside an entry keeps the entries before it.
  const ScopedEnvironment cut("XAUTHORITY",
                              dir.Write("cut", file.substr(0, file.size() - 3)).string());
  EXPECT_EQ(XAuthorityCookie(10, "thishost"), std::string("this\0host-10", 12));
  EXPECT_EQ(XAuthorityCookie(1, "thishost"), "");
}

// The probe's message as a server receives it: version 0.0, which every
// server refuses, with the cookie of the display from the authority file, so
// that ssh, which forwards a display only for the right cookie, passes it on.
TEST(XDisplayAnswersTest, TheProbeAsksForNoVersionAndCarriesTheDisplaysCookie) {
  ScratchDirectory dir;
  char host[256] = {};
  ASSERT_EQ(::gethostname(host, sizeof host - 1), 0);
  const std::string cookie(
      "\x01\x02\0\x04"
      "cookie-of-disp5",
      16);
  const std::string authority =
      dir.Write("Xauthority", AuthorityEntry(256, host, "5", "MIT-MAGIC-COOKIE-1", cookie))
          .string();
  const std::string socketPath = (dir.path() / "x-socket").string();
  sockaddr_un address = {};
  address.sun_family = AF_UNIX;
  ASSERT_LT(socketPath.size(), sizeof address.sun_path);
  std::memcpy(address.sun_path, socketPath.c_str(), socketPath.size() + 1);
  const int listener = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  ASSERT_EQ(::bind(listener, reinterpret_cast<const sockaddr*>(&address), sizeof address), 0);
  ASSERT_EQ(::listen(listener, 1), 0);
  const ScopedEnvironment authorityFile("XAUTHORITY", authority);

  std::string received;
  std::thread server([listener, &received] {
    const int client = ::accept(listener, nullptr, nullptr);
    if (client < 0) return;
    char buffer[256];
    pollfd p = {client, POLLIN, 0};
    while (received.size() < 48 && ::poll(&p, 1, 5000) > 0) {
      const ssize_t got = ::recv(client, buffer, sizeof buffer, 0);
      if (got <= 0) break;
      received.append(buffer, std::size_t(got));
    }
    (void)!::send(client, "\0", 1, MSG_NOSIGNAL);
    ::close(client);
  });
  EXPECT_TRUE(XDisplayAnswers(socketPath + ":5", kProbeMs));
  server.join();
  ::close(listener);
  const std::string expected = std::string("l\0\0\0\0\0\x12\0\x10\0\0\0", 12) +
                               "MIT-MAGIC-COOKIE-1" + std::string(2, '\0') + cookie;
  EXPECT_EQ(received, expected);
}

// A server that refuses, or hangs up before it is asked anything, has
// answered: the window library will not hang on it.
TEST(XDisplayAnswersTest, AServerThatRefusesOrHangsUpAnswers) {
  for (auto behaviour : {StubDisplay::Behaviour::refusing, StubDisplay::Behaviour::hangingUp}) {
    SCOPED_TRACE(behaviour == StubDisplay::Behaviour::refusing ? "refusing" : "hanging up");
    StubDisplay server(behaviour, StubDisplay::Protocol::x11);
    ASSERT_FALSE(server.name().empty()) << "no free port for the stand-in server";
    for (int attempt = 0; attempt < 3; ++attempt) {
      EXPECT_TRUE(XDisplayAnswers(server.name(), kProbeMs));
    }
  }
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
  StubDisplay hangingUp(StubDisplay::Behaviour::hangingUp, StubDisplay::Protocol::wayland);
  StubDisplay silent(StubDisplay::Behaviour::silent, StubDisplay::Protocol::wayland);
  ASSERT_FALSE(refusing.name().empty());
  ASSERT_FALSE(hangingUp.name().empty());
  ASSERT_FALSE(silent.name().empty());
  EXPECT_TRUE(WaylandDisplayAnswers(refusing.name(), "", kProbeMs));
  EXPECT_TRUE(WaylandDisplayAnswers(hangingUp.name(), "", kProbeMs));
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
