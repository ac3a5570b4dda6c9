// SPDX-License-Identifier: GPL-3.0-or-later
#include "teboprn/cardpainter.h"

#include <malloc.h>

#include <QBuffer>
#include <QGlyphRun>
#include <QPageLayout>
#include <QPainter>
#include <QPdfWriter>

#include <mutex>

#include "teboprn/cardsource.h"
#include "teboutil/atomicfile.h"
#include "teboutil/sjis.h"

namespace tebo::prn {

void useCardUnits(QPainter& painter, double dpiX, double dpiY, const QPointF& origin) {
    painter.resetTransform();
    painter.translate(origin);
    painter.scale(dpiX / 254.0, dpiY / 254.0);
}

void drawTexts(QPainter& painter, TextShaper& shaper, const std::vector<DrawText>& texts) {
    for (const DrawText& t : texts) {
        const bool vertical = isVerticalFace(t.face);
        const ShapedLine line = shaper.shape(t.face, sjis::toQString(t.text), t.size, vertical);
        QGlyphRun run;
        run.setRawFont(line.font);
        run.setGlyphIndexes(line.glyphs);
        run.setPositions(line.positions);
        painter.save();
        painter.translate(t.x, -t.y);
        // The angle turns the line clockwise; a vertical face stands upright at 90 degrees.
        painter.rotate(t.angle / 10.0 - (vertical ? 90.0 : 0.0));
        painter.drawGlyphRun(QPointF(0, 0), run);
        for (const TurnedRun& turned : line.turned) {
            QGlyphRun sideways;
            sideways.setRawFont(line.font);
            sideways.setGlyphIndexes(turned.glyphs);
            sideways.setPositions(turned.positions);
            painter.save();
            painter.translate(turned.origin);
            painter.rotate(90);
            painter.drawGlyphRun(QPointF(0, 0), sideways);
            painter.restore();
        }
        painter.restore();
    }
}

void drawFrame(QPainter& painter) {
    auto draw = [&](const Box& b) {
        painter.drawRect(QRectF(b.left, -b.top, b.right - b.left, b.top - b.bottom));
    };
    painter.save();
    painter.setBrush(Qt::NoBrush);
    draw(cardOutline());
    draw(stampBox());
    for (const Box& b : recipientZipBoxes()) draw(b);
    for (const Box& b : senderSevenBoxes()) draw(b);
    painter.restore();
}

void usePostcardPages(QPagedPaintDevice& device) {
    device.setPageLayout(
        QPageLayout(QPageSize(QPageSize::Postcard), QPageLayout::Portrait, QMarginsF(0, 0, 0, 0)));
}

namespace {

// The PDF writer compresses every page with a fresh zlib state of a quarter megabyte. By default
// the allocator gives that memory back to the system after each page and takes it anew for the
// next, which costs more than drawing the page; keeping it nearly halves the time of a series.
void keepPageMemory() {
    static std::once_flag once;
    std::call_once(once, [] {
        mallopt(M_TRIM_THRESHOLD, 256 << 20);
        mallopt(M_MMAP_THRESHOLD, 32 << 20);
        mallopt(M_TOP_PAD, 16 << 20);
    });
}

}  // namespace

CardExtras cardExtras(const store::Record& record, const PrintJob& job) {
    CardExtras extras;
    extras.sender = job.sender;
    if (job.book)
        extras.joint = card::jointNames(record, job.book->find(card::creationStamp(record)),
                                        job.settings.honorific);
    return extras;
}

PrintResult printCards(QPagedPaintDevice& device, TextShaper& shaper, const PrintJob& job) {
    keepPageMemory();
    QPainter painter;
    bool started = false;
    const CardReader reader(job.source);
    // The stamps of the cards drawn so far; they count as printed once the document ends.
    std::vector<std::string> drawn;
    auto report = [&](bool delivered) {
        if (job.printed) *job.printed = delivered ? drawn : std::vector<std::string>{};
    };
    report(false);
    for (int index : job.indexes) {
        store::Record record;
        const bool readable = reader.read(index, record) == 0;
        const std::vector<DrawText> texts =
            readable ? cardLayout(record, job.settings, cardExtras(record, job))
                     : std::vector<DrawText>{};
        if (job.beforeCard &&
            !job.beforeCard(readable ? cardFields(record, job.settings) : CardFields{})) {
            if (started) {
                const bool discarded = job.abandon && job.abandon();
                report(painter.end() && !discarded);
            }
            return PrintResult::Cancelled;
        }
        if (!started) {
            if (!painter.begin(&device)) return PrintResult::Failed;
            started = true;
        } else if (!device.newPage()) {
            painter.end();
            return PrintResult::Failed;
        }
        useCardUnits(painter, device.logicalDpiX(), device.logicalDpiY(), QPointF(0, 0));
        drawTexts(painter, shaper, texts);
        // An unreadable record prints an empty page and is marked nothing.
        drawn.emplace_back(readable ? card::creationStamp(record) : std::string_view());
    }
    if (started && !painter.end()) return PrintResult::Failed;
    report(true);
    return PrintResult::Done;
}

bool writePdf(const std::string& path, const PrintJob& job, std::string* error) {
    QByteArray bytes;
    bytes.reserve(static_cast<qsizetype>(64 * 1024 + 2048 * job.indexes.size()));
    {
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        QPdfWriter writer(&buffer);
        writer.setCreator("TEBO/Win");
        writer.setTitle("TEBO/Win - ハガキ宛名印刷");
        usePostcardPages(writer);
        TextShaper shaper;
        if (printCards(writer, shaper, job) != PrintResult::Done) {
            if (error) *error = "PDFを作れません。";
            return false;
        }
    }
    return replaceFileAtomically(path, bytes.toStdString(), error);
}

}  // namespace tebo::prn
