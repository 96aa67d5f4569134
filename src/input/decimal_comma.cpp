// Finding the two halves of a number written with a decimal comma.
#include "input/decimal_comma.h"

std::optional<std::size_t> DecimalCommaPair(const std::vector<ListNumber>& list) {
  // A list of integers alone was written so on purpose.
  bool decimals = false;
  for (const ListNumber& n : list) decimals = decimals || !n.integer;
  if (!decimals) return std::nullopt;
  for (std::size_t i = 0; i + 1 < list.size(); ++i) {
    if (list[i].integer && list[i + 1].integer && !list[i + 1].negative) return i;
  }
  return std::nullopt;
}
