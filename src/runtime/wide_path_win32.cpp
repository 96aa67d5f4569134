// Conversions between the program's UTF-8 and the system's UTF-16.
#include "runtime/wide_path_win32.h"

#include <windows.h>

namespace {

// Sizes the result with a first call, then fills it with a second; empty means either empty input
// or a failed conversion.
std::wstring Widen(std::string_view text, UINT codePage, DWORD flags) {
  if (text.empty()) return {};
  // The explicit size suits a view without a terminator and keeps one out of the count: bytes C3
  // A9 give length 1.
  const int size = int(text.size());
  const int length = MultiByteToWideChar(codePage, flags, text.data(), size, nullptr, 0);
  if (length <= 0) return {};
  std::wstring wide(std::size_t(length), L'\0');
  MultiByteToWideChar(codePage, flags, text.data(), size, wide.data(), length);
  return wide;
}

}  // namespace

std::wstring WidePath(std::string_view utf8) {
  // The flag makes a malformed name fail, and so come back empty, instead of gaining replacement
  // characters.
  std::wstring wide = Widen(utf8, CP_UTF8, MB_ERR_INVALID_CHARS);
  if (wide.empty() && !utf8.empty()) wide = Widen(utf8, CP_ACP, 0);
  return wide;
}

std::string Utf8FromWide(std::wstring_view wide) {
  if (wide.empty()) return {};
  const int size = int(wide.size());
  const int length =
      WideCharToMultiByte(CP_UTF8, 0, wide.data(), size, nullptr, 0, nullptr, nullptr);
  if (length <= 0) return {};
  std::string text(std::size_t(length), '\0');
  WideCharToMultiByte(CP_UTF8, 0, wide.data(), size, text.data(), length, nullptr, nullptr);
  return text;
}
