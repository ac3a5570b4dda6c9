// SPDX-License-Identifier: GPL-3.0-or-later
// The finished PDF: the card's exact page, subset names on the fonts, and a cross-reference
// table that still points at every object; files of another form are left alone.
#include <gtest/gtest.h>

#include <QBuffer>
#include <QGuiApplication>
#include <QPainter>
#include <QPdfWriter>

#include <regex>

#include "cards.h"
#include "teboprn/cardpainter.h"
#include "teboprn/pdffinish.h"

using namespace tebo::prn;

namespace {

class PdfFinish : public ::testing::Test {
  protected:
    static void SetUpTestSuite() {
        static int argc = 1;
        static char name[] = "prn_tests";
        static char* argv[] = {name, nullptr};
        if (!QGuiApplication::instance()) new QGuiApplication(argc, argv);
    }
    // Two cards in two faces, as the writer makes them, on pages of the given size.
    static std::string written(const QPageSize& page) {
        QByteArray bytes;
        {
            QBuffer buffer(&bytes);
            buffer.open(QIODevice::WriteOnly);
            QPdfWriter writer(&buffer);
            writer.setPageLayout(QPageLayout(page, QPageLayout::Portrait, QMarginsF(0, 0, 0, 0)));
            QPainter painter(&writer);
            useCardUnits(painter, writer.logicalDpiX(), writer.logicalDpiY(), QPointF(0, 0));
            TextShaper shaper;
            const std::vector<DrawText> texts = {
                {Element::Name, 0, 460, -400, tebo::sjis::lit("@ＭＳ 明朝"), 72, 900,
                 tebo::sjis::lit("山田 太郎 様")},
                {Element::Zip, 0, 441, -190, tebo::sjis::lit("ＭＳ ゴシック"), 60, 0,
                 tebo::sjis::lit("１")},
            };
            drawTexts(painter, shaper, texts);
            writer.newPage();
            drawTexts(painter, shaper, texts);
        }
        return bytes.toStdString();
    }
};

// Every entry of the cross-reference table points at its object, and startxref at the table.
void expectTableHolds(const std::string& pdf) {
    const size_t startxref = pdf.rfind("startxref\n");
    ASSERT_NE(startxref, std::string::npos);
    const size_t table = std::stoul(pdf.substr(startxref + 10));
    ASSERT_EQ(pdf.compare(table, 7, "xref\n0 "), 0);
    const size_t count = std::stoul(pdf.substr(table + 7));
    const size_t entries = pdf.find('\n', table + 7) + 1;
    for (size_t k = 1; k < count; ++k) {
        const std::string entry = pdf.substr(entries + k * 20, 20);
        if (entry[17] != 'n') continue;
        const std::string object = std::to_string(k) + " 0 obj";
        EXPECT_EQ(pdf.compare(std::stoul(entry), object.size(), object), 0) << object;
    }
}

}  // namespace

TEST_F(PdfFinish, PagesAreTheCardAndFontsAreNamedAsSubsets) {
    std::string pdf = written(QPageSize(QPageSize::Postcard));
    ASSERT_TRUE(finishPostcardPdf(pdf));
    expectTableHolds(pdf);
    // Both pages keep their top edge where the writer draws from (419 points up).
    const std::regex box(R"(/MediaBox \[0 (-?[0-9.]+) ([0-9.]+) ([0-9.]+)\])");
    int pages = 0;
    for (auto it = std::sregex_iterator(pdf.begin(), pdf.end(), box); it != std::sregex_iterator();
         ++it, ++pages) {
        const double bottom = std::stod((*it)[1]), right = std::stod((*it)[2]),
                     top = std::stod((*it)[3]);
        EXPECT_NEAR(right, 283.4646, 1e-4);
        EXPECT_NEAR(top - bottom, 419.5276, 1e-4);
        EXPECT_EQ(top, 419);
    }
    EXPECT_EQ(pages, 2);
    // Each font dictionary carries its descriptor's subset name.
    const std::regex subset(R"(/FontName /([A-Z]{6}\+[^\s/]+))");
    std::vector<std::string> names;
    for (auto it = std::sregex_iterator(pdf.begin(), pdf.end(), subset);
         it != std::sregex_iterator(); ++it)
        names.push_back((*it)[1]);
    ASSERT_EQ(names.size(), 2u);
    for (const std::string& name : names) {
        size_t bases = 0;
        for (size_t at = pdf.find("/BaseFont /" + name + "\n"); at != std::string::npos;
             at = pdf.find("/BaseFont /" + name + "\n", at + 1))
            ++bases;
        EXPECT_EQ(bases, 2u) << name;  // the Type0 font and its CID font
    }
    EXPECT_EQ(pdf.find("/BaseFont /IPA"), std::string::npos);
}

TEST_F(PdfFinish, FilesOfAnotherFormAreLeftAlone) {
    const std::string card = written(QPageSize(QPageSize::Postcard));
    std::string badTable = card;
    badTable.replace(badTable.rfind("startxref\n") + 10, 1, "9");
    std::string badEntry = card;
    badEntry[badEntry.find("0000000000 65535 f \n") + 20 + 3] = '9';
    const std::string cases[] = {
        "", "%PDF-1.4\n%%EOF\n", badTable, badEntry, written(QPageSize(QPageSize::A4)),
    };
    for (const std::string& c : cases) {
        std::string pdf = c;
        EXPECT_FALSE(finishPostcardPdf(pdf)) << c.size();
        EXPECT_EQ(pdf, c);
    }
}
