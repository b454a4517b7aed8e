/*
 * Compares the signed revision, read from the first revisionEnd bytes, with the current document
 * object by object, and sorts each difference into modified or allowed by the certification level.
 * ChangesSince first indexes the current document's pages, content streams, annotation arrays,
 * widget appearances and already signed fields in a TContext. It then hands each object of the old
 * cross-reference table to Compare, which decides by the object's role. List-like objects go
 * through CompareList, whose new entries are judged by NewAnnotation, so objects found only in the
 * current document are judged only when a compared list refers to them.
 */
#include "stamp/PdfChanges.h"

#include <algorithm>
#include <map>
#include <memory>
#include <set>

#include <qpdf/Buffer.hh>

#include "pdf/PdfSignatures.h"

namespace {

std::string Id(QPDFObjGen og) { return "object " + std::to_string(og.getObj()) + " " + std::to_string(og.getGen()); }

// The object as it stands: a stream's dictionary and its raw bytes, or the
// object's text with references left as references.
std::string Text(QPDFObjectHandle h) {
    // Streams compare by dictionary and undecoded bytes, so a re-encoded stream with the same
    // content still counts as changed.
    if (h.isStream()) {
        auto data = h.getRawStreamData();
        return h.getDict().unparse() + "\nstream\n" +
               std::string(reinterpret_cast<const char*>(data->getBuffer()), data->getSize());
    }
    return h.unparseResolved();
}

// A dictionary's text without the given keys.
std::string Without(QPDFObjectHandle h, const std::set<std::string>& keys) {
    if (!h.isDictionary()) return Text(h);
    // A shallow copy, so removing keys leaves the document's own dictionary untouched.
    QPDFObjectHandle copy = h.shallowCopy();
    for (const auto& k : keys) copy.removeKey(k);
    return copy.unparseResolved();
}

// The entries of an array as texts: references as "N G R", others whole.
std::vector<std::string> Items(QPDFObjectHandle a) {
    std::vector<std::string> out;
    if (a.isArray())
        for (auto& i : a.aitems()) out.push_back(i.isIndirect() ? i.unparse() : i.unparseResolved());
    return out;
}

bool IsSigField(QPDFObjectHandle h) {
    // The field type is inherited, so the walk goes up /Parent until some level has /FT. The limit
    // of 32 levels bounds a looping parent chain.
    for (int depth = 0; h.isDictionary() && depth < 32; ++depth, h = h.getKey("/Parent")) {
        QPDFObjectHandle ft = h.getKey("/FT");
        if (ft.isName()) return ft.getName() == "/Sig";
    }
    return false;
}

bool IsWidget(QPDFObjectHandle h) {
    return h.isDictionary() && h.getKey("/Subtype").isName() && h.getKey("/Subtype").getName() == "/Widget";
}

std::string FieldLabel(QPDFObjectHandle h) {
    for (int depth = 0; h.isDictionary() && depth < 32; ++depth, h = h.getKey("/Parent"))
        if (h.getKey("/T").isString()) return "'" + h.getKey("/T").getUTF8Value() + "'";
    return "(unnamed)";
}

struct TContext {
    QPDF& old;
    QPDF& now;
    int certification;
    TRevisionChanges out;
    std::map<QPDFObjGen, int> pageOf;       // page objects of now
    std::map<QPDFObjGen, int> contentOf;    // content streams of now's pages
    std::map<QPDFObjGen, int> annotsOf;     // indirect /Annots arrays of now's pages
    QPDFObjGen fieldsArray;                 // an indirect /Fields array of now
    std::set<QPDFObjGen> appearances;       // streams under a field widget's /AP in now
    std::set<QPDFObjGen> signedBefore;      // signature fields with a /V in old
    std::set<QPDFObjGen> onPages;           // annotations in now's pages' /Annots

    // Level 1 forbids filling; any other value allows it.
    bool FormFillAllowed() const { return certification != 1; }

    void Modified(const std::string& what) { out.modified.push_back(what); }
    void Allowed(const std::string& what) { out.allowed.push_back(what); }

    // A new entry in a page's /Annots or in /Fields.
    void NewAnnotation(QPDFObjectHandle a, int page) {
        // Page 0 means the entry came from /Fields.
        const std::string where = page ? " on page " + std::to_string(page) : "";
        if (!a.isDictionary()) return Modified("an entry that is not an annotation added" + where);
        if (IsWidget(a) || a.hasKey("/FT")) {
            if (IsSigField(a)) {
                // A widget on a page is reported with its page.
                if (!page && a.isIndirect() && onPages.count(a.getObjGen()) && certification != 1) return;
                if (certification == 1)
                    Modified("signature field " + FieldLabel(a) + " added" + where + " to a document certified "
                             "with no changes allowed");
                else
                    Allowed("signature field " + FieldLabel(a) + " added" + where);
            } else {
                // Adding a field other than a signature field is never allowed.
                Modified("form field " + FieldLabel(a) + " added" + where);
            }
            return;
        }
        // Only level 3 lets plain annotations be added.
        if (certification == 3) {
            Allowed("annotation added" + where);
            return;
        }
        std::string type = a.isDictionary() && a.getKey("/Subtype").isName() ? a.getKey("/Subtype").getName() : "";
        Modified("page " + std::to_string(page) + ": " + (type.empty() ? "an annotation" : type + " annotation") +
                 " added" + (a.isIndirect() ? " (" + Id(a.getObjGen()) + ")" : ""));
    }

    // Old entries kept and in order; new ones judged.
    void CompareList(QPDFObjectHandle before, QPDFObjectHandle after, int page, const std::string& what) {
        std::vector<std::string> b = Items(before), a = Items(after);
        // A multiset, so each old entry uses up one matching new entry and duplicates are counted.
        // For example, before [A, B] and after [A, B, B, C] leave {B, C}.
        std::multiset<std::string> remaining(a.begin(), a.end());
        for (const auto& item : b) {
            auto it = remaining.find(item);
            if (it == remaining.end()) {
                Modified(what + ": an entry removed (" + item + ")");
                // The first missing entry ends the comparison; later entries are not judged.
                return;
            }
            remaining.erase(it);
        }
        // The new list is walked in its own order, and each leftover is judged once. Walking [A,
        // B, B, C] with {B, C} left judges one B and C.
        if (after.isArray())
            for (auto& item : after.aitems()) {
                std::string t = item.isIndirect() ? item.unparse() : item.unparseResolved();
                if (auto it = remaining.find(t); it != remaining.end()) {
                    remaining.erase(it);
                    NewAnnotation(item, page);
                }
            }
    }

    void Compare(QPDFObjGen og, QPDFObjectHandle before, QPDFObjectHandle after) {
        if (Text(before) == Text(after)) return;
        if (og == now.getRoot().getObjGen()) {
            // The catalog may change only in /AcroForm and /DSS.
            if (Without(before, {"/AcroForm", "/DSS"}) != Without(after, {"/AcroForm", "/DSS"}))
                return Modified("the document catalog changed (" + Id(og) + ")");
            QPDFObjectHandle fb = before.getKey("/AcroForm"), fa = after.getKey("/AcroForm");
            // An AcroForm kept as the same indirect object is compared when the loop reaches that
            // object. A direct or replaced one is compared here.
            if (!fa.isIndirect() || !fb.isIndirect() || fa.getObjGen() != fb.getObjGen()) CompareForm(fb, fa);
            return;
        }
        if (auto p = pageOf.find(og); p != pageOf.end()) {
            // Any change on a page other than in /Annots is a modification.
            if (Without(before, {"/Annots"}) != Without(after, {"/Annots"}))
                return Modified("page " + std::to_string(p->second) + " changed (" + Id(og) + ")");
            return CompareList(before.getKey("/Annots"), after.getKey("/Annots"), p->second,
                               "page " + std::to_string(p->second) + " annotations");
        }
        // Content changes are never allowed, at any level.
        if (auto p = contentOf.find(og); p != contentOf.end())
            return Modified("page " + std::to_string(p->second) + ": content changed (" + Id(og) + ")");
        if (auto p = annotsOf.find(og); p != annotsOf.end())
            return CompareList(before, after, p->second, "page " + std::to_string(p->second) + " annotations");
        if (og == fieldsArray) return CompareList(before, after, 0, "the form's fields");
        QPDFObjectHandle form = now.getRoot().getKey("/AcroForm");
        if (form.isIndirect() && og == form.getObjGen()) return CompareForm(before, after);
        if (after.isDictionary() && (after.hasKey("/FT") || IsWidget(after))) {
            const std::string label = FieldLabel(after);
            if (IsSigField(after)) {
                // Signing a field that was empty fills its /V once.
                if (signedBefore.count(og) || certification == 1)
                    return Modified("signature field " + label + " changed (" + Id(og) + ")");
                // Besides /V, only the appearance and flags may change when an empty signature
                // field is signed.
                if (Without(before, {"/V", "/AP", "/F"}) != Without(after, {"/V", "/AP", "/F"}))
                    return Modified("signature field " + label + " changed (" + Id(og) + ")");
                return Allowed("signature field " + label + " signed");
            }
            // Other fields may take a new value, state and appearance only where filling is
            // allowed.
            if (!FormFillAllowed() || Without(before, {"/V", "/AS", "/AP"}) != Without(after, {"/V", "/AS", "/AP"}))
                return Modified("form field " + label + " changed (" + Id(og) + ")");
            return Allowed("form field " + label + " filled");
        }
        // Appearance streams found under page widgets may be redrawn wherever filling is allowed.
        if (appearances.count(og) && FormFillAllowed()) return Allowed("a field's appearance redrawn (" + Id(og) + ")");
        // Any other changed object is reported by its number.
        Modified(Id(og) + " changed");
    }

    void CompareForm(QPDFObjectHandle before, QPDFObjectHandle after) {
        // Keys a form may gain or change as fields are added or signed.
        static const std::set<std::string> free = {"/Fields", "/SigFlags", "/DR", "/DA", "/NeedAppearances"};
        if (!before.isDictionary()) {
            // A form made by the first signature after this one.
            if (after.isDictionary()) CompareList(QPDFObjectHandle::newArray(), after.getKey("/Fields"), 0, "the form's fields");
            return;
        }
        if (!after.isDictionary()) return Modified("the interactive form was removed");
        if (Without(before, free) != Without(after, free)) return Modified("the interactive form's settings changed");
        QPDFObjectHandle b = before.getKey("/Fields"), a = after.getKey("/Fields");
        if (a.isIndirect() && b.isIndirect() && a.getObjGen() == b.getObjGen()) return;  // judged as its own object
        CompareList(b, a, 0, "the form's fields");
    }
};

void CollectAppearances(QPDFObjectHandle ap, std::set<QPDFObjGen>& out) {
    if (!ap.isDictionary()) return;
    // Normal, rollover and down appearances, each either a stream or a dictionary of states
    // mapping to streams.
    for (const auto& key : {"/N", "/R", "/D"}) {
        QPDFObjectHandle v = ap.getKey(key);
        if (v.isStream()) out.insert(v.getObjGen());
        else if (v.isDictionary())
            for (auto& [state, s] : v.ditems())
                if (s.isStream()) out.insert(s.getObjGen());
    }
}

}  // namespace

TRevisionChanges ChangesSince(const std::vector<std::uint8_t>& bytes, std::size_t revisionEnd, QPDF& now,
                              int certification) {
    TRevisionChanges result;
    // An end at or past the file's length leaves nothing after the signed revision to compare.
    if (revisionEnd >= bytes.size()) return result;
    auto old = std::make_shared<QPDF>();
    old->setSuppressWarnings(true);
    // Recovery is off, so a revision that does not parse as it stands is reported rather than
    // rebuilt.
    old->setAttemptRecovery(false);
    try {
        old->processMemoryFile("signed revision", reinterpret_cast<const char*>(bytes.data()), revisionEnd);
    } catch (const std::exception&) {
        result.readable = false;
        result.modified.push_back("the signed revision cannot be read on its own");
        return result;
    }
    TContext c{*old, now, certification, {}, {}, {}, {}, {}, {}, {}, {}};
    int n = 0;
    for (QPDFObjectHandle page : now.getAllPages()) {
        // Pages are numbered from 1 in the current document's page order.
        ++n;
        c.pageOf.emplace(page.getObjGen(), n);
        QPDFObjectHandle contents = page.getKey("/Contents");
        if (contents.isStream()) c.contentOf.emplace(contents.getObjGen(), n);
        else if (contents.isArray())
            for (auto& s : contents.aitems())
                if (s.isIndirect()) c.contentOf.emplace(s.getObjGen(), n);
        QPDFObjectHandle annots = page.getKey("/Annots");
        if (annots.isIndirect()) c.annotsOf.emplace(annots.getObjGen(), n);
        if (annots.isArray())
            for (auto& a : annots.aitems()) {
                if (a.isIndirect()) c.onPages.insert(a.getObjGen());
                // Only widgets on a page add appearance streams that may later be redrawn.
                if (IsWidget(a)) CollectAppearances(a.getKey("/AP"), c.appearances);
            }
    }
    QPDFObjectHandle form = now.getRoot().getKey("/AcroForm");
    if (form.isDictionary() && form.getKey("/Fields").isIndirect()) c.fieldsArray = form.getKey("/Fields").getObjGen();
    // Fields that already hold a signature value in the signed revision may not change again.
    for (auto f : SignatureFields(*old))
        if (!f.value.isNull() && f.field.isIndirect()) c.signedBefore.insert(f.field.getObjGen());

    // Roots compare as references, so pointing the trailer at another catalog object is caught
    // even if both catalogs read the same.
    if (old->getTrailer().getKey("/Root").unparse() != now.getTrailer().getKey("/Root").unparse())
        c.Modified("the document catalog was replaced");
    const auto before = old->getXRefTable();
    const auto after = now.getXRefTable();
    // Only objects of the signed revision are visited. One missing from the current table is
    // reported as removed.
    for (const auto& [og, entry] : before) {
        if (!after.count(og)) {
            c.Modified(Id(og) + " removed");
            continue;
        }
        c.Compare(og, old->getObjectByObjGen(og), now.getObjectByObjGen(og));
    }
    return c.out;
}
