#pragma once

#include <memory>
#include <string>

class QImage;

// The current company's name and logo as windows and printed reports show them. Apart from the other
// utility routines (U_Utilitarios) because they need Qt: Unicode upper case and image decoding.

std::string NomeEmpresa(double companyCode);
// The current company's logo, or nothing when there is none or it cannot be read.
std::unique_ptr<QImage> LogotipoEmpresa();

// The author of the documents the module saves: the current company's name, as its reports print it.
// Empty when no company is current or its name cannot be read, as a document without its author is
// better than none.
std::string documentAuthor();
// The creator of the documents the module saves.
inline constexpr const char* kDocumentCreator = "KRAVO - Console de Integração";
