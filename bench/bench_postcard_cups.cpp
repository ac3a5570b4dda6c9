// SPDX-License-Identifier: GPL-3.0-or-later
// The print check: postcards printed through the system's print system with the printer's own
// code path (a QPrinter on a named queue, as TEBOPRN prints after its print dialog), compared
// page by page with the PDF `tebo postcard` writes. Meant for a queue of the PDF printer, whose
// output lands in a directory: bench/postcard-cups.sh sets one up and runs this.
//
//   bench_postcard_cups --printer NAME --spool DIR [--cards N]
//
// Prints pages, page size and the share of differing pixels of each page at 100 dpi; exits 1
// when the print does not arrive or more than 0.5 % of a page differs (glyph outlines rasterised by
// two different programs differ at their edges by a few pixels).
#include <unistd.h>

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QPrinter>
#include <QThread>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "datagen.h"
#include "sidebyside.h"
#include "teboprn/cardpainter.h"

namespace {

[[noreturn]] void die(const std::string& message) {
    std::fprintf(stderr, "bench_postcard_cups: %s\n", message.c_str());
    std::exit(1);
}

// The newest PDF in the directory that is younger than since.
QString newestPdf(const QString& dir, const QDateTime& since) {
    const QFileInfoList files = QDir(dir).entryInfoList({"*.pdf"}, QDir::Files, QDir::Time);
    for (const QFileInfo& f : files)
        if (f.lastModified() > since) return f.absoluteFilePath();
    return {};
}

// Renders every page at 100 dpi in grey into prefix-N.pgm and returns the images.
std::vector<QImage> pages(const std::string& pdf, const std::string& prefix) {
    if (tebo::bench::runQuiet({"pdftoppm", "-r", "100", "-gray", pdf, prefix}) != 0)
        die("pdftoppm cannot read " + pdf);
    std::vector<QImage> images;
    const QFileInfo base(QString::fromStdString(prefix));
    QStringList names =
        QDir(base.absolutePath()).entryList({base.fileName() + "-*.pgm"}, QDir::Files, QDir::Name);
    for (const QString& n : names) images.emplace_back(base.absolutePath() + "/" + n);
    return images;
}

}  // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    std::string printer, spool;
    int cards = 20;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        if (a == "--printer" && i + 1 < argc)
            printer = argv[++i];
        else if (a == "--spool" && i + 1 < argc)
            spool = argv[++i];
        else if (a == "--cards" && i + 1 < argc)
            cards = std::clamp(std::atoi(argv[++i]), 1, 1000);
        else
            die("usage: bench_postcard_cups --printer NAME --spool DIR [--cards N]");
    }
    if (printer.empty() || spool.empty())
        die("usage: bench_postcard_cups --printer NAME --spool DIR [--cards N]");
    char pattern[] = "/tmp/bench-postcard-cups-XXXXXX";
    if (!mkdtemp(pattern)) die("cannot make a directory");
    const std::string dir = pattern;
    const std::string data = dir + "/CARDS.DAT";
    std::string error;
    if (!tebo::bench::writeDataFile(data, cards, 1, &error)) die(error);
    const std::string tebo = tebo::bench::selfDirectory() + "/tebo";
    if (tebo::bench::runQuiet(
            {tebo, "--home", dir, "postcard", data, "--pdf", dir + "/tool.pdf"}) != 0)
        die("tebo postcard failed");

    const QDateTime before = QDateTime::currentDateTime().addSecs(-1);
    QPrinter device(QPrinter::HighResolution);
    device.setPrinterName(QString::fromStdString(printer));
    if (!device.isValid()) die("no printer " + printer);
    device.setDocName("TEBO/Win - ハガキ宛名印刷");
    tebo::prn::usePostcardPages(device);
    device.setFullPage(true);
    tebo::prn::PrintJob job;
    job.source = data;
    job.settings = tebo::prn::defaultPrintSettings();
    for (int i = 0; i < cards; ++i) job.indexes.push_back(i);
    tebo::prn::TextShaper shaper;
    if (tebo::prn::printCards(device, shaper, job) != tebo::prn::PrintResult::Done)
        die("printing failed");

    QString printed;
    for (int waited = 0; printed.isEmpty() && waited < 600; ++waited) {
        QThread::msleep(100);
        printed = newestPdf(QString::fromStdString(spool), before);
    }
    if (printed.isEmpty()) die("nothing arrived in " + spool + " within 60 s");
    QThread::msleep(500);  // the PDF printer may still be writing

    const auto ours = pages(dir + "/tool.pdf", dir + "/tool");
    const auto theirs = pages(printed.toStdString(), dir + "/printed");
    std::printf("%d cards: tebo postcard %zu pages, printed %zu pages (%s)\n", cards, ours.size(),
                theirs.size(), printed.toUtf8().constData());
    bool same = ours.size() == theirs.size() && !ours.empty();
    double worst = 0;
    for (size_t p = 0; same && p < ours.size(); ++p) {
        const QImage& a = ours[p];
        const QImage& b = theirs[p];
        if (std::abs(a.width() - b.width()) > 2 || std::abs(a.height() - b.height()) > 2) {
            std::printf("  page %zu: %dx%d against %dx%d pixels\n", p + 1, a.width(), a.height(),
                        b.width(), b.height());
            same = false;
            break;
        }
        // A pixel differs when its ink (or its paper) has no match within one pixel in the
        // other page, so the two rasterisers' edge shading does not count.
        const int w = std::min(a.width(), b.width()), h = std::min(a.height(), b.height());
        auto ink = [](const QImage& image, int x, int y) { return qGray(image.pixel(x, y)) < 128; };
        auto near = [&](const QImage& image, int x, int y, bool value) {
            for (int dy = -1; dy <= 1; ++dy)
                for (int dx = -1; dx <= 1; ++dx) {
                    const int nx = std::clamp(x + dx, 0, w - 1), ny = std::clamp(y + dy, 0, h - 1);
                    if (ink(image, nx, ny) == value) return true;
                }
            return false;
        };
        long differing = 0;
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
                differing += !near(b, x, y, ink(a, x, y)) || !near(a, x, y, ink(b, x, y));
        worst = std::max(worst, 100.0 * static_cast<double>(differing) / (w * h));
    }
    std::printf("  page size %dx%d pixels at 100 dpi; most differing pixels on a page: %.4f %%\n",
                ours.empty() ? 0 : ours[0].width(), ours.empty() ? 0 : ours[0].height(), worst);
    same = same && worst <= 0.5;
    std::printf("  %s\n", same ? "same pages" : "pages DIFFER");
    return same ? 0 : 1;
}
