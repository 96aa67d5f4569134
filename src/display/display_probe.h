// Whether a display named in the environment answers at all, asked with a
// time limit before the window library is started: a display that accepts a
// connection and never answers would otherwise hold the window library, and
// the run, for ever.
#pragma once

#include <string>
#include <string_view>
#include <vector>

// Where the X server of a DISPLAY name listens, as the X client library finds
// it: "[PROTOCOL/][HOST]:NUMBER[.SCREEN]", or the path of a socket ("/...",
// optionally followed by ":NUMBER[.SCREEN]").
struct XDisplayAddress {
  // Unix sockets to try in turn; a leading '@' is a name in the abstract
  // namespace. For a local display: "@/tmp/.X11-unix/XN", "/tmp/.X11-unix/XN".
  std::vector<std::string> unixSockets;
  // The TCP host ("" for none) and port (6000 + NUMBER) to try after them:
  // the named host, or "localhost" for a local display named without a
  // protocol.
  std::string tcpHost;
  int tcpPort = 0;
  int number = -1;  // the display number; -1 for a socket path named without one
};

// The address of a DISPLAY name; neither sockets nor host when the name is
// not of the forms above (no number, a DECnet "HOST::N", an unknown
// protocol), which counts as no display.
XDisplayAddress ParseXDisplayName(std::string_view name);

// The data of the MIT-MAGIC-COOKIE-1 entry for display `number` in the X
// authority file the X library reads (XAUTHORITY, else ~/.Xauthority), found
// by libXau: the first entry of this machine (family local, address
// `hostname`) or a wildcard entry, else any other entry for the number; "" if
// there is none or the file cannot be read (an entry cut short ends the file).
std::string XAuthorityCookie(int number, std::string_view hostname);

// True when the X server named `name` answers the first message of the X
// protocol, or hangs up, within timeoutMs milliseconds in all; false when it
// cannot be reached or stays silent. The message asks for a protocol version
// that no server speaks, so every server refuses it at once and the probe
// never becomes a client (a server that starts afresh when its last client
// leaves is not made to). It carries the display's cookie from XAUTHORITY (or
// ~/.Xauthority), so that a forwarding of the display by ssh, which checks
// the cookie, passes it on instead of reporting a rejected connection.
bool XDisplayAnswers(std::string_view name, int timeoutMs);

// True when the Wayland compositor at socket `name` (relative to runtimeDir,
// the XDG_RUNTIME_DIR, unless it starts with '/') answers a sync request, or
// hangs up, within timeoutMs milliseconds.
bool WaylandDisplayAnswers(std::string_view name, std::string_view runtimeDir, int timeoutMs);
