// sigilcraft-cli verify: each signature of a PDF, and what the revisions
// after it changed. Exit 0: all valid, trusted and unmodified; 1: any not;
// 2: no signatures.
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QString>

#include <ctime>
#include <iostream>
#include <memory>
#include <string>
#include <vector>

#include "cli/Cli.h"
#include "platform/Stream.h"
#include "stamp/PdfVerify.h"

namespace {

// Passed to SIGIL_CLI_COMMAND as the command's help text, and the exit statuses it lists are the
// ones Verify returns.
const char* const kHelp =
    "Options:\n"
    "  --trust CA.pem         trust anchors besides the system's (repeatable)\n"
    "  --json                 the report as JSON, for scripts\n"
    "Exit status: 0 every signature valid, trusted and unmodified since;\n"
    "1 any invalid, untrusted or modified; 2 no signatures (or a wrong call).\n";

// CLI11 fills these fields through the references DefineVerify binds, and Verify reads them
// afterwards. All positional arguments go into files, so Verify can refuse both zero and several.
struct VerifyCall {
    std::vector<std::string> files, trust;
    bool json = false;
};

// A zero time means none and gives an empty string, not the epoch. Any other time is formatted in
// UTC, e.g. 86400 gives "1970-01-02 00:00:00 UTC", 23 characters, well inside the 40-byte buffer.
std::string Time(std::time_t t) {
    if (!t) return {};
    char buf[40];
    std::strftime(buf, sizeof buf, "%Y-%m-%d %H:%M:%S UTC", std::gmtime(&t));
    return buf;
}

// The offsets are joined by spaces inside brackets, e.g. {0, 840, 960, 1200} gives "[0 840 960
// 1200]". An empty range gives "[]".
std::string Ranges(const TSignatureReport& r) {
    std::string s = "[";
    for (std::size_t i = 0; i < r.byteRange.size(); ++i) s += (i ? " " : "") + std::to_string(r.byteRange[i]);
    return s + "]";
}

// The checks run in this order, and only the first one that fails is named. An invalid signature
// hides any modifications, and modifications hide trust or certificate problems.
std::string Verdict(const TSignatureReport& r) {
    if (!r.Valid()) return "INVALID";
    if (!r.modifications.empty()) return "MODIFIED after signing";
    if (!r.chainTrusted) return "valid, but the signer is not trusted";
    if (!r.certValidAtSigning) return "valid, but the certificate was not valid at signing time";
    return "valid";
}

void PrintText(const std::string& file, const std::vector<TSignatureReport>& reports) {
    std::cout << file << ": " << reports.size() << (reports.size() == 1 ? " signature\n" : " signatures\n");
    int n = 0;
    for (const TSignatureReport& r : reports) {
        // n counts from 1 in the order the reports arrive. A page of 0 leaves the page part out.
        std::cout << "\nSignature " << ++n << ": field '" << r.field << "'"
                  << (r.page ? ", page " + std::to_string(r.page) : std::string()) << "\n";
        std::cout << "  signer:       " << (r.signer.empty() ? "(unknown)" : r.signer) << "\n";
        // A zero /M time shows "(none)" rather than the empty string Time would give.
        std::cout << "  signed (/M):  " << (r.signedAt ? Time(r.signedAt) : "(none)") << "\n";
        // The trust note is printed only for a valid time-stamp. An invalid one shows "INVALID",
        // with the authority still named if known.
        if (r.hasTimestamp)
            std::cout << "  time-stamp:   " << (r.timestampValid ? Time(r.timestampTime) : "INVALID")
                      << (r.timestampAuthority.empty() ? "" : " by " + r.timestampAuthority)
                      << (r.timestampValid ? (r.timestampTrusted ? " (trusted)" : " (authority not trusted)") : "")
                      << "\n";
        if (!r.reason.empty()) std::cout << "  reason:       " << r.reason << "\n";
        if (!r.location.empty()) std::cout << "  location:     " << r.location << "\n";
        std::cout << "  format:       " << r.subFilter
                  << (r.level.empty() ? "" : ", PAdES " + r.level)
                  << (r.certification ? ", certification (P=" + std::to_string(r.certification) + ")" : "") << "\n";
        std::cout << "  algorithm:    " << r.algorithm << "\n";
        // coversWholeFile is tested before coversRevision. If neither holds, the ranges are
        // reported as not a whole revision.
        std::cout << "  byte ranges:  " << Ranges(r) << ", "
                  << (r.coversWholeFile ? "the whole file"
                      : r.coversRevision ? "the whole revision up to byte " + std::to_string(r.revisionEnd) + " of " +
                                               std::to_string(r.fileSize)
                                         : "NOT a whole revision")
                  << "\n";
        std::cout << "  integrity:    digest " << (r.digestValid ? "matches" : "DOES NOT MATCH") << ", signature "
                  << (r.signatureValid ? "valid" : "INVALID") << "\n";
        if (r.hasSigningTime) std::cout << "  note:         a signing-time attribute, which PAdES forbids\n";
        std::cout << "  chain:        "
                  << (r.chainTrusted ? "trusted" : "NOT trusted" + (r.chainProblem.empty() ? "" : ": " + r.chainProblem));
        for (std::size_t i = 0; i < r.chain.size(); ++i) std::cout << (i ? " <- " : " (") << r.chain[i];
        std::cout << (r.chain.empty() ? "" : ")") << "\n";
        std::cout << "  certificate:  " << (r.certValidAtSigning ? "valid" : "NOT valid") << " at signing time ("
                  << Time(r.certNotBefore) << " to " << Time(r.certNotAfter) << ")\n";
        if (r.coversWholeFile) std::cout << "  changes since: none\n";
        for (const auto& a : r.allowedChanges) std::cout << "  allowed since: " << a << "\n";
        for (const auto& m : r.modifications) std::cout << "  MODIFIED:     " << m << "\n";
        for (const auto& p : r.problems) std::cout << "  problem:      " << p << "\n";
        std::cout << "  result:       " << Verdict(r) << "\n";
    }
}

QJsonArray Strings(const std::vector<std::string>& v) {
    QJsonArray a;
    for (const auto& s : v) a.append(QString::fromStdString(s));
    return a;
}

void PrintJson(const std::string& file, const std::vector<TSignatureReport>& reports) {
    QJsonArray list;
    // all starts false when there are no reports, so an unsigned file gets "ok": false, in line
    // with its non-zero exit status.
    bool all = !reports.empty();
    for (const TSignatureReport& r : reports) {
        QJsonObject o;
        auto s = [](const std::string& v) { return QString::fromStdString(v); };
        o["field"] = s(r.field);
        o["page"] = r.page;
        o["signer"] = QJsonObject{{"cn", s(r.signerCn)}, {"o", s(r.signerOrg)}};
        // Missing times become JSON null rather than the empty string Time returns.
        o["signedAt"] = r.signedAt ? QJsonValue(s(Time(r.signedAt))) : QJsonValue();
        o["timestamp"] = r.hasTimestamp ? QJsonValue(QJsonObject{{"valid", r.timestampValid},
                                                                 {"time", s(Time(r.timestampTime))},
                                                                 {"authority", s(r.timestampAuthority)},
                                                                 {"trusted", r.timestampTrusted}})
                                        : QJsonValue();
        o["subFilter"] = s(r.subFilter);
        o["level"] = r.level.empty() ? QJsonValue() : QJsonValue(s(r.level));
        o["certification"] = r.certification;
        o["algorithm"] = s(r.algorithm);
        QJsonArray br;
        // QJsonValue stores numbers as double, so each offset is converted. Integers up to 2^53
        // convert exactly.
        for (long long v : r.byteRange) br.append(static_cast<double>(v));
        o["byteRange"] = br;
        o["coversRevision"] = r.coversRevision;
        o["coversWholeFile"] = r.coversWholeFile;
        o["revisionEnd"] = static_cast<double>(r.revisionEnd);
        o["digestValid"] = r.digestValid;
        o["signatureValid"] = r.signatureValid;
        o["signingTimeAttribute"] = r.hasSigningTime;
        o["signingCertificateV2"] = r.hasSigningCertificateV2;
        o["chainTrusted"] = r.chainTrusted;
        o["chain"] = Strings(r.chain);
        o["chainProblem"] = s(r.chainProblem);
        o["certificateValidAtSigning"] = r.certValidAtSigning;
        o["allowedChanges"] = Strings(r.allowedChanges);
        o["modifications"] = Strings(r.modifications);
        o["problems"] = Strings(r.problems);
        o["valid"] = r.Valid();
        o["ok"] = r.Ok();
        // The document's ok is true only when every signature's Ok() holds, the same test Verify
        // uses for exit status 0.
        all = all && r.Ok();
        list.append(o);
    }
    QJsonObject doc{{"file", QString::fromStdString(file)}, {"signatures", list}, {"ok", all}};
    std::cout << QJsonDocument(doc).toJson(QJsonDocument::Indented).toStdString();
}

// Both usage errors are thrown before the file is read, so a wrong call never touches the input.
int Verify(VerifyCall& c) {
    if (c.files.empty()) throw cli::UsageError("no PDF file given");
    if (c.files.size() > 1) throw cli::UsageError("one PDF file at a time, please");
    const std::string& file = c.files[0];
    TVerifyOptions options;
    options.trustFiles = c.trust;
    const std::vector<TSignatureReport> reports = VerifyPdf(cli::ReadInput(file), file, options);
    // With --json the report is printed even when there are no signatures, as an empty list, so
    // scripts always get a document.
    if (c.json) PrintJson(file, reports);
    else if (reports.empty()) std::cout << file << ": no signatures\n";
    else PrintText(file, reports);
    // Unsigned is a failed check like any other; 2 is a wrong call everywhere.
    if (reports.empty()) return 2;  // scripts tell an unsigned file from a bad one
    // The first report that is not Ok decides exit status 1, and the rest are not checked.
    for (const auto& r : reports)
        if (!r.Ok()) return 1;
    return 0;
}

// The VerifyCall is owned by a shared_ptr that the returned action captures. This keeps the
// references CLI11 writes into valid from parsing until the action runs afterwards.
cli::Action DefineVerify(CLI::App& parser) {
    auto call = std::make_shared<VerifyCall>();
    VerifyCall& c = *call;
    // TakeAll overrides the TakeLast default that main's Run sets for every option, so each
    // --trust adds another file instead of replacing the last.
    parser.add_option("--trust", c.trust)->multi_option_policy(CLI::MultiOptionPolicy::TakeAll);
    parser.add_flag("--json", c.json);
    parser.add_option("file", c.files);
    return [call] { return Verify(*call); };
}

}  // namespace

// The name, synopsis, summary and help given here are what main matches against the first argument
// and prints for --help and for usage errors.
SIGIL_CLI_COMMAND("verify", "verify IN.pdf [--trust CA.pem]... [--json]",
                  "Check a PDF's signatures, and what each later revision changed.", kHelp, DefineVerify);
