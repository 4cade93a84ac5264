#pragma once

#include <QDateTime>
#include <QString>

namespace platform::report {

// What a PDF file says of itself: its document information dictionary. An empty text is left out.
struct PdfDocumentInfo {
    QString title;
    QString author;
    QString creator;
    QDateTime created = QDateTime::currentDateTimeUtc();
};

// Gives a PDF file written by Qt this information, by an incremental update: a new information
// dictionary appended with its own cross-reference section, the file before it left as it was. Qt writes
// the title and the creator, never an author. Raises when the file cannot be read or written, or has no
// classic trailer to update.
void writePdfDocumentInfo(const QString& path, const PdfDocumentInfo& info);

}  // namespace platform::report
