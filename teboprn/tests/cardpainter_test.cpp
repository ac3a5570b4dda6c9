// SPDX-License-Identifier: GPL-3.0-or-later
// Printing a series of cards: one page each, unreadable records as empty pages, a cancel
// between pages that abandons the document, and which cards count as printed.
#include <gtest/gtest.h>

#include <QFile>
#include <QGuiApplication>
#include <QPdfWriter>

#include "cards.h"
#include "teboprn/cardpainter.h"

using namespace tebo::prn;
using tebo::prn::test::Card;
using tebo::prn::test::fileOf;
using tebo::prn::test::infoField;
using tebo::prn::test::runTool;

namespace {

class PrintCards : public ::testing::Test {
  protected:
    static void SetUpTestSuite() {
        static int argc = 1;
        static char name[] = "prn_tests";
        static char* argv[] = {name, nullptr};
        if (!QGuiApplication::instance()) new QGuiApplication(argc, argv);
    }
    void SetUp() override {
        tebo::test::writeBytes(
            data,
            fileOf({{"一", "123-45", "", "", ""}, {"二", "", "", "", ""}, {"三", "", "", "", ""}}));
        job.source = data;
        job.settings = defaultPrintSettings();
    }
    // Prints the job into a PDF file and answers its page count ("" when there is no file).
    std::string print(PrintResult expected) {
        const std::string pdf = dir.file("out" + std::to_string(++m_runs) + ".pdf");
        {
            QPdfWriter writer(QString::fromStdString(pdf));
            usePostcardPages(writer);
            TextShaper shaper;
            EXPECT_EQ(printCards(writer, shaper, job), expected);
        }
        if (!QFile(QString::fromStdString(pdf)).size()) return "";
        return infoField(runTool("pdfinfo", {pdf}).out, "Pages");
    }
    tebo::test::ScratchDir dir;
    std::string data = dir.file("C.DAT");
    PrintJob job;

  private:
    int m_runs = 0;
};

}  // namespace

TEST_F(PrintCards, OnePagePerRecordAndAnUnreadableOneEmpty) {
    std::vector<std::string> seen, printed;
    job.printed = &printed;
    job.indexes = {2, 0, 9, 1};
    job.beforeCard = [&](const CardFields& f) {
        seen.push_back(f.name + "|" + f.zip);
        return true;
    };
    EXPECT_EQ(print(PrintResult::Done), "4");
    EXPECT_EQ(printed.size(), 4u);
    EXPECT_EQ(seen, (std::vector<std::string>{tebo::sjis::lit("三|"), tebo::sjis::lit("一|123-45"),
                                              "|", tebo::sjis::lit("二|")}));
}

TEST_F(PrintCards, ACancelBetweenPagesAbandonsTheDocument) {
    job.indexes = {0, 1, 2};
    int cards = 0, abandoned = 0;
    std::vector<std::string> printed = {"left over"};
    job.printed = &printed;
    job.beforeCard = [&](const CardFields&) { return ++cards < 3; };
    job.abandon = [&] {
        ++abandoned;
        return false;
    };
    print(PrintResult::Cancelled);
    EXPECT_EQ(cards, 3);
    EXPECT_EQ(abandoned, 1);
    // The device kept the two pages done: they count as printed, the third not.
    EXPECT_EQ(printed.size(), 2u);

    // A device that throws the pages away printed nothing.
    cards = 0;
    job.abandon = [&] { return true; };
    print(PrintResult::Cancelled);
    EXPECT_TRUE(printed.empty());
    job.abandon = [&] {
        ++abandoned;
        return false;
    };

    // Cancelled before the first card: nothing was started, so nothing is abandoned.
    cards = abandoned = 0;
    job.beforeCard = [&](const CardFields&) { return ++cards > 1; };
    EXPECT_EQ(print(PrintResult::Cancelled), "");
    EXPECT_EQ(abandoned, 0);
}
