// The contract the PDF benchmarks work on: pages of A4 with fifty lines of
// text each, written by Qt's PDF writer.
#pragma once
#include <QBuffer>
#include <QPainter>
#include <QPdfWriter>

#include <cstdint>
#include <vector>

inline std::vector<std::uint8_t> BenchContract(int pages) {
    QByteArray out;
    QBuffer buf(&out);
    buf.open(QIODevice::WriteOnly);
    QPdfWriter w(&buf);
    w.setPageSize(QPageSize(QPageSize::A4));
    w.setPageMargins(QMarginsF(0, 0, 0, 0));
    w.setResolution(72);
    QPainter p(&w);
    QFont f("DejaVu Sans");
    f.setPixelSize(10);
    p.setFont(f);
    for (int i = 1; i <= pages; ++i) {
        if (i > 1) w.newPage();
        for (int line = 0; line < 50; ++line)
            p.drawText(QPointF(60, 80 + 14 * line),
                       QString("Clause %1.%2: the parties agree to the terms set out on this page.").arg(i).arg(line));
    }
    p.end();
    return std::vector<std::uint8_t>(out.begin(), out.end());
}
