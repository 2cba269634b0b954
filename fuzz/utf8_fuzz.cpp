// utf8_fuzz.cpp -- utf8_to_sjis and the layer's MultiByteToWideChar on any bytes.
//
// The first byte chooses the output's size, the rest is the text (cut at its
// first 0).  Text and output live in heap blocks of exactly their size, so that
// AddressSanitizer sees any read past the text's 0 or write past the output.
// Checked: the length returned is the whole conversion's; what a small output
// holds is a prefix of the whole conversion made of whole characters, with its
// 0; and MultiByteToWideChar given the text's exact length (no 0 in the block)
// reads nothing beyond it and gives no more units than bytes.
#include <vur.h>

#include "encoding/lead_byte.h"
#include "platform/win32.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    if (size == 0) return 0;
    int out_size = data[0] % 64;
    size_t length = strnlen(reinterpret_cast<const char *>(data + 1), size - 1);
    std::unique_ptr<char[]> text(new char[length + 1]);
    memcpy(text.get(), data + 1, length);
    text[length] = '\0';

    int needed = utf8_to_sjis(nullptr, 0, text.get());
    if (needed < 0 || size_t(needed) > 2 * length) abort();
    std::unique_ptr<char[]> whole(new char[size_t(needed) + 1]);
    if (utf8_to_sjis(whole.get(), needed + 1, text.get()) != needed) abort();
    if (strlen(whole.get()) != size_t(needed)) abort();

    std::unique_ptr<char[]> out(new char[out_size ? size_t(out_size) : 1]);
    if (utf8_to_sjis(out_size ? out.get() : nullptr, out_size, text.get()) != needed) abort();
    if (out_size > 0) {
        size_t written = strlen(out.get());
        if (written >= size_t(out_size) || memcmp(out.get(), whole.get(), written) != 0) abort();
        // Whole characters: the prefix does not end inside one, and it stops only
        // where the next character does not fit.
        size_t i = 0;
        while (i < written) i += is_lead_byte(static_cast<unsigned char>(whole[i])) && i + 1 < size_t(needed) ? 2 : 1;
        if (i != written) abort();
        if (written < size_t(needed)) {
            size_t next =
                is_lead_byte(static_cast<unsigned char>(whole[written])) && written + 1 < size_t(needed) ? 2 : 1;
            if (written + next < size_t(out_size)) abort();
        }
    }

    if (length > 0) {
        std::unique_ptr<char[]> exact(new char[length]);
        memcpy(exact.get(), text.get(), length);
        int units = MultiByteToWideChar(CP_UTF8, 0, exact.get(), int(length), nullptr, 0);
        if (units <= 0 || size_t(units) > length) abort();
    }
    return 0;
}
