// SPDX-License-Identifier: GPL-3.0-or-later
#include "card/ui/cardfont.h"

#include "teboutil/facenames.h"

#include <QFontDatabase>
#include <QFontMetrics>

#include "teboutil/sjis.h"
#include "teboutil/ui/fonts.h"

namespace tebo::card {

QFont cardFont(const std::string& faceCp932, int size) {
    tebo::ui::registerFontSubstitutions();
    QFont font(sjis::toQString(faceCp932));
    font.setStyleHint(QFont::TypeWriter);
    font.setFixedPitch(true);
    if (size > 0) font.setPixelSize(size);
    return font;
}

namespace {

bool halfWidthLettersAlike(const QString& family) {
    QFont font(family);
    font.setPixelSize(16);
    const QFontMetrics m(font);
    const int width = m.horizontalAdvance(QLatin1Char('M'));
    for (const QChar c : QStringLiteral("il.W0"))
        if (m.horizontalAdvance(c) != width) return false;
    return true;
}

}  // namespace

QStringList japaneseFamilies(Pitch pitch) {
    QStringList out;
    for (const QString& family : QFontDatabase::families(QFontDatabase::Japanese)) {
        if (QFontDatabase::isPrivateFamily(family)) continue;
        if (pitch != Pitch::Any) {
            const bool fixed = QFontDatabase::isFixedPitch(family) || halfWidthLettersAlike(family);
            if (fixed != (pitch == Pitch::Fixed)) continue;
        }
        out.append(family);
    }
    out.sort(Qt::CaseInsensitive);
    return out;
}

bool isOutlineFamily(const QString& family) { return QFontDatabase::isSmoothlyScalable(family); }

QStringList fontChoices(const QStringList& families, const QString& stored, int* selected) {
    QStringList out = families;
    int index = -1;
    if (!stored.isEmpty()) {
        for (int i = 0; i < out.size() && index < 0; ++i)
            if (out[i].startsWith(stored)) index = i;
        // A stored name with an installed stand-in ("ＭＳ ゴシック", "FixedSys") shows as that
        // face, so the list holds only faces the user has.
        for (const char* face : installedFaces(stored.toStdString())) {
            for (int i = 0; i < out.size() && index < 0; ++i)
                if (out[i] == QString::fromUtf8(face)) index = i;
            if (index >= 0) break;
        }
        if (index < 0) {
            out.prepend(stored);
            index = 0;
        }
    }
    if (selected) *selected = index;
    return out;
}

}  // namespace tebo::card
