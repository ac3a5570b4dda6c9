// SPDX-License-Identifier: GPL-3.0-or-later
// Command numbers. They are stored in settings (control bar, mouse menu, item commands), so
// they are part of the file formats and never change.
#pragma once

namespace tebo::cmd {

enum : int {
    PrevPage = 101,
    NextPage = 103,
    FirstPage = 106,
    LastPage = 107,
    Search = 108,
    ListDisplay = 110,
    Family = 114,
    Redraw = 167,
    NextReading = 170,
    PrevReading = 171,
    Image = 172,
    ExtensionApps = 180,
    MailDocument = 184,
    DeletionManager = 186,
    TextConversion = 187,
    Memo = 189,
    Biorhythm = 190,
    MoveCopy = 192,
    Edit = 202,
    Delete = 203,
    CommunicationProgram = 210,
    Browser = 211,
    MailProgram = 212,
    RefreshTitle = 216,
    HelpSearch = 302,
    Dial = 1120,
};

}  // namespace tebo::cmd
