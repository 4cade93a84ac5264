#pragma once

#include <memory>
#include <string>

class QImage;

// The current company's name and logo as windows and printed reports show them. Apart from the other
// utility routines (U_Utilitarios) because they need Qt: Unicode upper case and image decoding.

std::string NomeEmpresa(double companyCode);
// The current company's logo, or nothing when there is none or it cannot be read.
std::unique_ptr<QImage> LogotipoEmpresa();
