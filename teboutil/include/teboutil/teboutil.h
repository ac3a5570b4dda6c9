// SPDX-License-Identifier: GPL-3.0-or-later
// TEBOUTIL: the library every program of the suite links. This header gathers its exports.
#pragma once

#include "teboutil/atomicfile.h"
#include "teboutil/clock.h"
#include "teboutil/fileio.h"
#include "teboutil/home.h"
#include "teboutil/profile.h"
#include "teboutil/sjis.h"
#include "teboutil/text.h"
#include "teboutil/versioninfo.h"
