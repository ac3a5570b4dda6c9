// SPDX-License-Identifier: GPL-3.0-or-later
// The notices of this version.
#include "frame/notices.h"

#include <cstdio>

namespace tebo::frame {

namespace {

// clang-format off
constexpr Notice kNotices[] = {
    {3, 2026, 12, 1, "カードの表示について",
     "カードの各項目は、環境設定の「2. データ表示の色とフォント」で選んだ固定ピッチの"
     "フォントの桁と行に合わせて並びます。\n\n"
     "フォントの大きさを変えると、項目の位置もその大きさに合わせて並べ直されます。"
     "項目の位置と項目名は、ホームディレクトリのレイアウトファイル TEBO@DVL.DAT に"
     "保存されています。\n\n"
     "生年月日が入っているデータには、年齢・干支・星座が表示されます。誕生日の当日には、"
     "コントロールバーにお知らせが出ます。"},
    {2, 2026, 11, 15, "キー操作でページをめくれます",
     "次のページは N、↓ または F7、前のページは B、↑ または F6 で移動します。\n"
     "先頭のページは Shift+B か ←、最後のページは Shift+N か → です。\n\n"
     "データファイルが空の時は、登録（E）とデータファイルの切替え（Ctrl+F）など、"
     "データがなくても使える操作だけが選べます。"},
    {1, 2026, 11, 1, "TEBO/Win をお使いいただきありがとうございます",
     "住所録のデータは、これまでと同じ形式のデータファイル（TEBO01.DAT など）に"
     "保存されます。以前のデータファイルも、そのままホームディレクトリに置けば"
     "使えます。\n\n"
     "設定は TEBOWIN.INI と TEBO@CFG.DAT に保存されます。"
     "ヘルプの目次は F1 キーで開きます。"},
};
// clang-format on

}  // namespace

std::span<const Notice> notices() { return kNotices; }

std::string noticeKey(const Notice& n) {
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "%03u:%04u%02u%02u", n.textNumber, n.year, n.month, n.day);
    return buffer;
}

std::string noticeListLine(const Notice& n) {
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "%4u.%2u.%2u ", n.year, n.month, n.day);
    return std::string(buffer) + n.title;
}

bool newestNoticeIsNew(std::string_view storedKey) {
    return notices().empty() ? false : noticeKey(notices().front()) != storedKey;
}

}  // namespace tebo::frame
