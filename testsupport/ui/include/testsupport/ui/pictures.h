// SPDX-License-Identifier: GPL-3.0-or-later
// Pictures of windows for looking at, taken only when TEBO_PICTURES names a folder: the
// slots that do nothing but take pictures skip without it, and other tests save theirs there
// on the side.
#pragma once

#include <QDir>
#include <QString>
#include <QWidget>

namespace tebo::test {

// The folder TEBO_PICTURES names; empty when it is not set.
inline QString picturesDir() { return qEnvironmentVariable("TEBO_PICTURES"); }

// Saves a picture of w as name (with its extension) in that folder; true when it was not
// wanted or was saved.
inline bool keepPicture(QWidget* w, const QString& name) {
    const QString dir = picturesDir();
    return dir.isEmpty() || w->grab().save(QDir(dir).filePath(name));
}

}  // namespace tebo::test

// The first line of a slot that only takes pictures.
#define TEBO_PICTURES_ONLY()                                                             \
    do {                                                                                 \
        if (::tebo::test::picturesDir().isEmpty())                                       \
            QSKIP("takes pictures only: TEBO_PICTURES names the folder to put them in"); \
    } while (false)
