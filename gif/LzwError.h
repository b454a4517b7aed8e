// The one error of the LZW codec: a call it cannot serve (a literal width
// out of range, an index the width cannot hold). Damaged input is not an
// error to the decoder: it reports it as a status.
#pragma once
#include <stdexcept>

class ELzwError : public std::invalid_argument {
public:
    using std::invalid_argument::invalid_argument;
};
