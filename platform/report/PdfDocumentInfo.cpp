/*
 * Replaces the information dictionary of a finished PDF by appending to the file. The last trailer
 * is read first, because the appended section must repeat its root, reuse its information object's
 * number and point back to its cross-reference section. The new object, a one-entry
 * cross-reference section and a new trailer are then built in memory, with offsets counted from
 * the start of the file, and written in one go. A problem at any of these steps raises through
 * fail().
 */
#include "platform/report/PdfDocumentInfo.h"

#include <QFile>
#include <QRegularExpression>

#include <stdexcept>
#include <utility>

namespace platform::report {
namespace {

[[noreturn]] void fail(const QString& path, const char* why) {
    throw std::runtime_error("Could not write the document information of \"" + path.toStdString() +
                             "\": " + why);
}

// A text string as UTF-16BE with its byte-order mark, in hexadecimal: any character, and no delimiter
// of the file's syntax, can be written so.
QByteArray textString(const QString& text) {
    QByteArray bytes("\xFE\xFF", 2);
    for (const QChar c : text) {
        // The high byte goes first, as the byte-order mark announces: "A" becomes <feff0041>. A
        // character outside the basic plane is two QChars, and both are written as its surrogate
        // pair.
        bytes.append(static_cast<char>(c.unicode() >> 8));
        bytes.append(static_cast<char>(c.unicode() & 0xFF));
    }
    return '<' + bytes.toHex() + '>';
}

// The last trailer's dictionary and the offset of the last cross-reference section.
struct Trailer {
    QByteArray root;  // "2 0 R"
    // Number and generation stay text, since they are copied back as they were read.
    QByteArray infoNumber;
    QByteArray infoGeneration;
    qint64 size = 0;
    qint64 lastXref = 0;
};

Trailer readTrailer(const QByteArray& file, const QString& path) {
    // The last occurrences are taken because each incremental update appends its own trailer, and
    // the newest one is in force.
    const qsizetype trailerAt = file.lastIndexOf("trailer");
    const qsizetype startXrefAt = file.lastIndexOf("startxref");
    // A missing "startxref" gives -1, which is also below trailerAt, so this test covers both.
    if (trailerAt < 0 || startXrefAt < trailerAt)
        fail(path, "no trailer");
    const QString trailer = QString::fromLatin1(file.mid(trailerAt, startXrefAt - trailerAt));
    const QRegularExpressionMatch size = QRegularExpression(R"(/Size\s+(\d+))").match(trailer);
    const QRegularExpressionMatch root = QRegularExpression(R"(/Root\s+(\d+\s+\d+\s+R))").match(trailer);
    const QRegularExpressionMatch info = QRegularExpression(R"(/Info\s+(\d+)\s+(\d+)\s+R)").match(trailer);
    const QRegularExpressionMatch lastXref =
        QRegularExpression(R"(^startxref\s+(\d+))").match(QString::fromLatin1(file.mid(startXrefAt, 40)));
    if (!size.hasMatch() || !root.hasMatch() || !info.hasMatch() || !lastXref.hasMatch())
        fail(path, "a trailer without /Size, /Root, /Info or startxref");
    return {root.captured(1).toLatin1(), info.captured(1).toLatin1(), info.captured(2).toLatin1(),
            size.captured(1).toLongLong(), lastXref.captured(1).toLongLong()};
}

QByteArray infoDictionary(const PdfDocumentInfo& info) {
    QByteArray dictionary = "<<\n";
    for (const auto& [key, value] : {std::pair{"/Title ", &info.title}, std::pair{"/Author ", &info.author},
                                     std::pair{"/Creator ", &info.creator}}) {
        if (!value->isEmpty())
            dictionary += key + textString(*value) + '\n';
    }
    dictionary += "/Producer " + textString(QStringLiteral("Qt ") + qVersion()) + '\n';
    // The time is converted to UTC before it is formatted, which is what makes the "Z" suffix
    // true.
    dictionary += "/CreationDate (D:" + info.created.toUTC().toString("yyyyMMddHHmmss").toLatin1() + "Z)\n";
    return dictionary + ">>";
}

}  // namespace

void writePdfDocumentInfo(const QString& path, const PdfDocumentInfo& info) {
    QFile file(path);
    if (!file.open(QIODevice::ReadWrite))
        fail(path, "the file cannot be opened");
    const QByteArray text = file.readAll();
    const Trailer trailer = readTrailer(text, path);
    // The information dictionary keeps its object number: the new one replaces it.
    const qint64 objectAt = text.size() + (text.endsWith('\n') ? 0 : 1);
    // objectAt already counts this newline: in a file of 1000 bytes that does not end with one,
    // the object starts at 1001.
    QByteArray update = text.endsWith('\n') ? QByteArray() : QByteArray("\n");
    const QByteArray reference = trailer.infoNumber + ' ' + trailer.infoGeneration;
    update += reference + " obj\n" + infoDictionary(info) + "\nendobj\n";
    // Taken before the section is appended, so that it is the offset of the word "xref" itself, as
    // startxref requires.
    const qint64 xrefAt = text.size() + update.size();
    // A cross-reference entry is exactly 20 bytes: offset, generation, in use, a two-byte line end.
    const QByteArray entry = QByteArray::number(objectAt).rightJustified(10, '0') + ' ' +
                             trailer.infoGeneration.rightJustified(5, '0') + " n \n";
    update += "xref\n" + trailer.infoNumber + " 1\n" + entry;
    // /Size stays as it was because no new object number is used. /Prev leads readers to the
    // earlier section, where the other objects are still listed.
    update += "trailer\n<<\n/Size " + QByteArray::number(trailer.size) + "\n/Root " + trailer.root +
              "\n/Info " + reference + " R\n/Prev " + QByteArray::number(trailer.lastXref) +
              "\n>>\nstartxref\n" + QByteArray::number(xrefAt) + "\n%%EOF\n";
    // Writing starts at the old end, so the existing bytes are not touched. The flush brings out a
    // failure of the buffered write here, while it can still be reported.
    if (!file.seek(text.size()) || file.write(update) != update.size() || !file.flush())
        fail(path, "the file cannot be written");
}

}  // namespace platform::report
