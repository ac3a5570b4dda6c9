// SPDX-License-Identifier: GPL-3.0-or-later
// The postcard printer's settings: section "TEBOPRN" of the settings file, lengths in 0.1 mm
// and angles in 0.1 degree. One table holds every key with its default.
#pragma once

#include <array>
#include <string>

namespace tebo::prn {

// The three things printed on a card, in the order the settings and the dialogs list them.
enum class Element { Zip, Address, Name };
constexpr std::array<Element, 3> kElements = {Element::Zip, Element::Address, Element::Name};

// How one element is drawn.
struct ElementStyle {
    std::string face;    // cp932 as stored; a leading "@" means vertical writing
    int size = 0;        // character height, 0.1 mm
    int angle = 0;       // 0.1 degree
    int vertical = 0;    // added to y, 0.1 mm
    int horizontal = 0;  // added to x, 0.1 mm
    bool operator==(const ElementStyle&) const = default;
};

struct PrintSettings {
    std::string honorific;  // cp932, at most 4 bytes
    ElementStyle zip, address, name;

    ElementStyle& style(Element e);
    const ElementStyle& style(Element e) const;
    bool operator==(const PrintSettings&) const = default;
};

constexpr size_t kHonorificBytes = 4;

// The settings as they are before anything was stored.
PrintSettings defaultPrintSettings();

// Reads section "TEBOPRN" of the settings file; a missing key gives its default.
PrintSettings readPrintSettings(const std::string& settingsFile);
// Writes all sixteen keys; false with the reason when the file cannot be rewritten.
[[nodiscard]] bool writePrintSettings(const std::string& settingsFile,
                                      const PrintSettings& settings, std::string* error);

// True when the face is a vertical-writing face (its name begins with "@", half or full width).
bool isVerticalFace(std::string_view faceCp932);

}  // namespace tebo::prn
