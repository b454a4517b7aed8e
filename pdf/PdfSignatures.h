// The signature fields of a document as qpdf reads them, without any
// cryptography: what `stamp` needs to refuse breaking them, and what
// signing and verifying start from.
#pragma once
#include <string>
#include <vector>

#include <qpdf/QPDF.hh>

struct TSignatureField {
    std::string name;         // fully qualified, parts joined with '.'
    QPDFObjectHandle field;   // the terminal field (often also its widget)
    QPDFObjectHandle value;   // its /V, a signature dictionary; null if unsigned
    int page = 0;             // 1-based page of its widget; 0 when on none
};

// Every field of type /Sig in the AcroForm's tree, signed or not, in order.
std::vector<TSignatureField> SignatureFields(QPDF& pdf);

// Every field's full name (any type), for picking a name not in use.
std::vector<std::string> FieldNames(QPDF& pdf);

// The DocMDP permission of a certified document (1, 2 or 3), or 0.
int CertificationLevel(QPDF& pdf);
