// SPDX-License-Identifier: GPL-3.0-or-later
#include "store/fold.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <memory>

#include <QString>

#include "teboutil/sjis.h"

namespace tebo::store {
namespace {

// The half-width forms U+FF61 to U+FF9F in their full-width forms.
constexpr char16_t kHalfWidthForms[] =
    u"。「」、・ヲァィゥェォャュョッーアイウエオカキクケコサシスセソタチツテトナニヌネノハヒフヘホ"
    u"マ"
    u"ミムメモヤユヨラリルレロワン゛゜";
static_assert(std::size(kHalfWidthForms) - 1 == 0xFF9F - 0xFF61 + 1);

constexpr char16_t kVoicedMark = u'゛';
constexpr char16_t kSemiVoicedMark = u'゜';
// A byte that starts no character: kept apart from every real character.
constexpr char16_t kLoneByte = 0xF700;

char16_t foldChar(char16_t c) {
    if (c >= 0xFF61 && c <= 0xFF9F) c = kHalfWidthForms[c - 0xFF61];
    if (c >= 0xFF01 && c <= 0xFF5E) c = static_cast<char16_t>(c - 0xFF01 + 0x21);
    if (c == 0x3000) c = u' ';
    if (c >= u'ァ' && c <= u'ヶ') c = static_cast<char16_t>(c - u'ァ' + u'ぁ');
    if (c == u'ヽ' || c == u'ヾ') c = static_cast<char16_t>(c - u'ヽ' + u'ゝ');
    if (c >= u'A' && c <= u'Z') c = static_cast<char16_t>(c - u'A' + u'a');
    return c;
}

// The folded character of every single byte and every lead and trail byte pair, built once.
class FoldTable {
  public:
    FoldTable() {
        for (int b = 0; b < 256; ++b) {
            const char byte = static_cast<char>(b);
            m_single[static_cast<size_t>(b)] = decode(std::string_view(&byte, 1), b);
        }
        for (int lead = 0x81; lead <= 0xFC; ++lead) {
            if (!sjis::isLeadByte(static_cast<unsigned char>(lead))) continue;
            for (int trail = 0; trail < 256; ++trail) {
                const char pair[2] = {static_cast<char>(lead), static_cast<char>(trail)};
                m_double[static_cast<size_t>(lead << 8 | trail)] =
                    decode(std::string_view(pair, 2), -1);
            }
        }
    }
    char16_t single(unsigned char b) const { return m_single[b]; }
    // 0 when the pair is no character.
    char16_t pair(unsigned char lead, unsigned char trail) const {
        return m_double[static_cast<size_t>(lead << 8 | trail)];
    }

  private:
    static char16_t decode(std::string_view bytes, int lone) {
        const auto utf8 = sjis::toUtf8(bytes);
        const QString text = utf8 ? QString::fromStdString(*utf8) : QString();
        if (text.size() == 1) return foldChar(text[0].unicode());
        return lone < 0 ? 0 : static_cast<char16_t>(kLoneByte + lone);
    }

    std::array<char16_t, 256> m_single{};
    std::array<char16_t, 65536> m_double{};
};

const FoldTable& foldTable() {
    static const auto table = std::make_unique<FoldTable>();
    return *table;
}

// The voiced (semi = false) or semi-voiced form of a hiragana, or 0.
char16_t voiced(char16_t c, bool semi) {
    const bool haRow = c == u'は' || c == u'ひ' || c == u'ふ' || c == u'へ' || c == u'ほ';
    if (semi) return haRow ? static_cast<char16_t>(c + 2) : 0;
    if (haRow) return static_cast<char16_t>(c + 1);
    if (c == u'う') return u'ゔ';
    if (c == u'ゝ') return u'ゞ';
    // か to ぢ take the voiced form after them, every other code point; っ breaks the run.
    if (c >= u'か' && c <= u'ち') return (c - u'か') % 2 == 0 ? static_cast<char16_t>(c + 1) : 0;
    if (c == u'つ' || c == u'て' || c == u'と') return static_cast<char16_t>(c + 1);
    return 0;
}

// Folds n bytes at p into out (room for n characters); returns the characters written. With
// collapseNuls every run of NUL bytes gives one NUL character.
size_t foldInto(const unsigned char* p, size_t n, char16_t* out, bool collapseNuls) {
    const FoldTable& table = foldTable();
    size_t k = 0;
    for (size_t i = 0; i < n; ++i) {
        const unsigned char b = p[i];
        if (b == 0 && collapseNuls) {
            out[k++] = 0;
            size_t j = i + 1;
            for (uint64_t word = 0; j + 8 <= n; j += 8) {
                std::memcpy(&word, p + j, 8);
                if (word != 0) break;
            }
            while (j < n && p[j] == 0) ++j;
            i = j - 1;
            continue;
        }
        if (b < 0x80) {  // ASCII: one character, never a mark
            out[k++] = table.single(b);
            continue;
        }
        char16_t c = 0;
        if (sjis::isLeadByte(b) && i + 1 < n) c = table.pair(b, p[i + 1]);
        if (c != 0)
            ++i;
        else
            c = table.single(b);
        if ((c == kVoicedMark || c == kSemiVoicedMark) && k > 0) {
            if (const char16_t joined = voiced(out[k - 1], c == kSemiVoicedMark)) {
                out[k - 1] = joined;
                continue;
            }
        }
        out[k++] = c;
    }
    return k;
}

}  // namespace

std::u16string foldText(std::string_view text) {
    std::u16string out(text.size(), u'\0');
    out.resize(foldInto(reinterpret_cast<const unsigned char*>(text.data()), text.size(),
                        out.data(), false));
    return out;
}

// A NUL is a character of its own (never a trail byte) that joins with no mark, so a needle
// without NUL is found in a text exactly when it is found there with each run of NULs cut to
// one: the padding of the fields costs a few word reads instead of a fold of every byte.
FoldedSearch::FoldedSearch(std::string_view needle)
    : m_needle(foldText(needle)), m_collapseNuls(needle.find('\0') == std::string_view::npos) {
    // How far the search may move on after looking at a window's last character, by the low
    // byte of that character: where two characters share it, the shorter move is kept.
    const size_t m = m_needle.size();
    m_skip.fill(std::max<size_t>(m, 1));
    for (size_t i = 0; i + 1 < m; ++i) m_skip[m_needle[i] & 0xFF] = m - 1 - i;
}

bool FoldedSearch::foundIn(std::string_view text) {
    if (m_buffer.size() < text.size()) m_buffer.resize(text.size());
    const size_t n = foldInto(reinterpret_cast<const unsigned char*>(text.data()), text.size(),
                              m_buffer.data(), m_collapseNuls);
    const size_t m = m_needle.size();
    if (m == 0) return true;
    const char16_t* folded = m_buffer.data();
    const char16_t last = m_needle[m - 1];
    for (size_t at = 0; at + m <= n; at += m_skip[folded[at + m - 1] & 0xFF])
        if (folded[at + m - 1] == last &&
            std::memcmp(folded + at, m_needle.data(), (m - 1) * sizeof(char16_t)) == 0)
            return true;
    return false;
}

}  // namespace tebo::store
