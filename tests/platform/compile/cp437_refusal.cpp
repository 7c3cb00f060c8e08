// Compiled by the tests, never linked: a text with a character code page 437 lacks must not
// compile, and the same file with a character it has must.
#include "platform/cp437_text.hpp"

namespace orbiconf {
#ifdef CP437_REFUSED
const char* const kText = "5 €"_cp437;
#else
const char* const kText = "5 é"_cp437;
#endif
}  // namespace orbiconf

int main() {
    return orbiconf::kText[0] == '5' ? 0 : 1;
}
