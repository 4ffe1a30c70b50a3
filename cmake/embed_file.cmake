# Writes IN's bytes as a C++ array (run by tolvan_embed at build time).
file(READ "${IN}" hex HEX)
string(LENGTH "${hex}" hex_len)
math(EXPR size "${hex_len} / 2")
string(REGEX REPLACE "([0-9a-f][0-9a-f])" "0x\\1," bytes "${hex}")
string(REGEX REPLACE "(0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,)" "\\1\n" bytes "${bytes}")
get_filename_component(hdr_dir "${HDR}" DIRECTORY)
file(MAKE_DIRECTORY "${hdr_dir}")
file(WRITE "${HDR}.tmp" "#pragma once
#include <cstddef>
#include <span>

namespace tolvan::embedded {
// Bytes of ${IN}, followed by one NUL byte that the span leaves out.
std::span<const unsigned char> ${SYMBOL}();
}
")
file(WRITE "${CPP}.tmp" "#include \"embedded/${SYMBOL}.h\"

namespace tolvan::embedded {
namespace {
const unsigned char data[] = {
${bytes}0x00};
}
std::span<const unsigned char> ${SYMBOL}() { return {data, ${size}}; }
}
")
file(COPY_FILE "${HDR}.tmp" "${HDR}" ONLY_IF_DIFFERENT)
file(COPY_FILE "${CPP}.tmp" "${CPP}" ONLY_IF_DIFFERENT)
file(REMOVE "${HDR}.tmp" "${CPP}.tmp")
