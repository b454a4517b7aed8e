/*
 * Reads signature fields and certification from the document's catalog without changing it. Fields
 * walks the AcroForm field tree depth first through Walk. It calls a visitor for each terminal
 * node with its dotted full name and its field type, inherited from ancestors where missing.
 * SignatureFields keeps the /Sig nodes and finds each one's page through a map of annotation
 * objects built from the page list first. FieldNames keeps every name, and CertificationLevel
 * reads the catalog's /Perms DocMDP entry on its own.
 */
#include "pdf/PdfSignatures.h"

#include <functional>
#include <map>
#include <set>

#include <qpdf/QPDFPageObjectHelper.hh>

namespace {

// Walks the field tree; kids without /T are widgets of their parent.
void Walk(QPDFObjectHandle node, const std::string& parentName, const std::string& inheritedType,
          std::set<QPDFObjGen>& seen, const std::function<void(QPDFObjectHandle, const std::string&, const std::string&)>& visit) {
    if (!node.isDictionary()) return;
    // Each indirect node is visited at most once, so a node reachable by two paths is reported
    // only the first time.
    if (node.isIndirect() && !seen.insert(node.getObjGen()).second) return;  // a loop in a hostile file
    std::string name = parentName;
    if (node.getKey("/T").isString()) {
        std::string part = node.getKey("/T").getUTF8Value();
        // Partial names join with dots: a field with /T form holding a kid with /T sig1 gives
        // form.sig1. A node without /T keeps its parent's name.
        name = parentName.empty() ? part : parentName + "." + part;
    }
    // The nearest /FT up the tree decides the type, so a kid without one takes its parent's.
    std::string type = node.getKey("/FT").isName() ? node.getKey("/FT").getName() : inheritedType;
    QPDFObjectHandle kids = node.getKey("/Kids");
    bool hasFieldKids = false;
    if (kids.isArray())
        for (auto& k : kids.aitems())
            if (k.isDictionary() && k.hasKey("/T")) hasFieldKids = true;
    // A node counts as a field with field kids if any kid has /T. Then every kid is walked, and a
    // kid without /T among them is visited under this node's name. Otherwise the kids are widgets
    // and this node is the terminal field.
    if (hasFieldKids) {
        for (auto& k : kids.aitems()) Walk(k, name, type, seen, visit);
        return;
    }
    visit(node, name, type);
}

void Fields(QPDF& pdf, const std::function<void(QPDFObjectHandle, const std::string&, const std::string&)>& visit) {
    QPDFObjectHandle form = pdf.getRoot().getKey("/AcroForm");
    if (!form.isDictionary()) return;
    QPDFObjectHandle fields = form.getKey("/Fields");
    if (!fields.isArray()) return;
    std::set<QPDFObjGen> seen;
    // seen is shared by all top-level entries, so a field listed twice in /Fields is visited once.
    for (auto& f : fields.aitems()) Walk(f, "", "", seen, visit);
}

}  // namespace

std::vector<TSignatureField> SignatureFields(QPDF& pdf) {
    // Page of each widget, by object.
    std::map<QPDFObjGen, int> pageOf;
    int n = 0;
    // n counts pages from 1. emplace keeps the first page for an annotation listed on several
    // pages, and direct annotations are left out because they have no object number to look up.
    for (QPDFObjectHandle page : pdf.getAllPages()) {
        ++n;
        QPDFObjectHandle annots = page.isDictionary() ? page.getKey("/Annots") : QPDFObjectHandle::newNull();
        if (annots.isArray())
            for (auto& a : annots.aitems())
                if (a.isIndirect()) pageOf.emplace(a.getObjGen(), n);
    }
    std::vector<TSignatureField> out;
    Fields(pdf, [&](QPDFObjectHandle field, const std::string& name, const std::string& type) {
        if (type != "/Sig") return;
        TSignatureField f{name, field, field.getKey("/V"), 0};
        // A /V that is missing or not a dictionary is treated as unsigned.
        if (!f.value.isDictionary()) f.value = QPDFObjectHandle::newNull();
        auto pageOfWidget = [&](QPDFObjectHandle w) {
            if (w.isIndirect())
                if (auto it = pageOf.find(w.getObjGen()); it != pageOf.end()) return it->second;
            return 0;
        };
        // The field itself is tried first, for a field merged with its widget, then each kid in
        // order until one is found on a page; the page stays 0 when none is.
        f.page = pageOfWidget(field);
        if (!f.page && field.getKey("/Kids").isArray())
            for (auto& k : field.getKey("/Kids").aitems())
                if ((f.page = pageOfWidget(k))) break;
        out.push_back(f);
    });
    return out;
}

std::vector<std::string> FieldNames(QPDF& pdf) {
    std::vector<std::string> names;
    // One name per terminal node visited, whatever its type.
    Fields(pdf, [&](QPDFObjectHandle, const std::string& name, const std::string&) { names.push_back(name); });
    return names;
}

int CertificationLevel(QPDF& pdf) {
    // getKey on a non-dictionary is a warning in qpdf, so every step is checked.
    QPDFObjectHandle perms = pdf.getRoot().getKey("/Perms");
    if (!perms.isDictionary()) return 0;
    QPDFObjectHandle sig = perms.getKey("/DocMDP");
    if (!sig.isDictionary()) return 0;
    QPDFObjectHandle refs = sig.getKey("/Reference");
    if (!refs.isArray()) return 0;
    for (auto& r : refs.aitems()) {
        if (!r.isDictionary()) continue;
        // Only the first reference entry whose /TransformMethod is /DocMDP decides; other entries
        // are skipped.
        if (!(r.getKey("/TransformMethod").isName() && r.getKey("/TransformMethod").getName() == "/DocMDP")) continue;
        QPDFObjectHandle params = r.getKey("/TransformParams");
        // A P that is not an integer, or is an integer outside 1 to 3, is also read as 2.
        QPDFObjectHandle p = params.isDictionary() ? params.getKey("/P") : QPDFObjectHandle::newNull();
        // An absent P means 2.
        return p.isInteger() && p.getIntValue() >= 1 && p.getIntValue() <= 3 ? static_cast<int>(p.getIntValue()) : 2;
    }
    // Without a DocMDP reference the document is not certified.
    return 0;
}
