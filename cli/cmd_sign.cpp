// sigilcraft-cli sign: a PAdES signature whose visible appearance is the
// seal, appended to the PDF as an incremental update.
#include <QString>

#include <termios.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "cli/Cli.h"
#include "cli/DesignFields.h"
#include "cli/SealOptions.h"
#include "platform/Errors.h"
#include "platform/Stream.h"
#include "seal/model/SealDesign.h"
#include "seal/render/PreparedSeal.h"
#include "stamp/PdfSign.h"
#include "seal/model/MessageText.h"

namespace {

// Help appends this after cli::SealOptionsHelp, so sign's help lists the seal options first and
// these after them.
const char* const kSigning =
    "  --page N               page of the seal, from 1; -1 is the last page (default 1)\n"
    "  --at X,Y               the seal's centre, mm from the page's top-left corner\n"
    "  --rotate DEG           turn the seal clockwise (default 0)\n"
    "  --p12 FILE             the signer's key and certificates, PKCS#12 (.p12, .pfx)\n"
    "  --key KEY.pem --cert CERT.pem [--chain CA.pem]...\n"
    "                         or a PEM key, its certificate and the chain\n"
    "  --pass-file FILE       the key's password: the first line of FILE\n"
    "  --pass-env VAR         the key's password: environment variable VAR\n"
    "                         (neither: asked on the terminal, without echo)\n"
    "  --tsa URL              an RFC 3161 time-stamp authority: PAdES B-T\n"
    "  --tsa-timeout SEC      how long to wait for it (default 30)\n"
    "  --field NAME           the signature field's name (default: the seal's)\n"
    "  --reason TEXT, --location TEXT\n"
    "  --certify no-changes|form-fill|annotations\n"
    "                         a certification signature (the first one only)\n"
    "  -o, --output OUT.pdf   the signed document\n"
    "  --in-place             append to IN.pdf itself (atomically) instead of -o\n"
    "The signature is appended: the bytes before it, and earlier signatures,\n"
    "stay as they were. Put stamps (the cross-page seal) in before the first\n"
    "signature. For example:\n"
    "  sign contract.pdf --preset contract --page -1 --at 150,240 --p12 me.p12 --pass-env P12PASS -o signed.pdf\n";

std::string Help() { return std::string("The seal, as make takes it:\n") + cli::SealOptionsHelp + kSigning; }

// Holds every option until Sign checks them together. The optionals tell an absent --page or --at
// apart from one that was given.
struct SignCall {
    std::vector<std::string> files;
    std::string output;
    bool inPlace = false;
    cli::SealOptions seal;
    std::vector<std::string> chain;
    std::optional<int> page;
    std::optional<std::pair<double, double>> at;
    double rotate = 0;
    std::string p12, key, cert, passFile, passEnv, tsa, field, reason, location, certify;
    int tsaTimeout = 30;
};

// The text is trimmed and parsed through QString, so " 12.5 " is accepted. Text Qt cannot read as
// a double, and infinity or NaN, become a usage error naming the option.
double Number(const std::string& option, const std::string& text) {
    bool ok = false;
    const double v = QString::fromStdString(text).trimmed().toDouble(&ok);
    if (!ok || !std::isfinite(v)) throw cli::UsageError(option + ": '" + text + "' is not a number");
    return v;
}

// The terminal, with echo off while the password is typed.
std::string Prompt(const std::string& file) {
    // Opens the terminal itself rather than stdin, so the prompt works while stdin or stdout are
    // redirected. With no terminal, the error points to --pass-file and --pass-env.
    FILE* tty = std::fopen("/dev/tty", "r+");
    if (!tty)
        throw ESignError(TErrorKind::NoPassword,
                         file + " needs a password and there is no terminal to ask on; give --pass-file FILE "
                                "or --pass-env VAR");
    std::fprintf(tty, "Password for %s: ", file.c_str());
    std::fflush(tty);
    termios old{};
    const int fd = fileno(tty);
    // tcgetattr fails when the stream is not a terminal. In that case echo is left alone, and it
    // is restored only if it was changed.
    const bool isTty = tcgetattr(fd, &old) == 0;
    if (isTty) {
        termios quiet = old;
        quiet.c_lflag &= ~static_cast<tcflag_t>(ECHO);
        // TCSAFLUSH discards any unread input as echo goes off, so keys pressed before the prompt
        // do not become part of the password.
        tcsetattr(fd, TCSAFLUSH, &quiet);
    }
    std::string line;
    // Reads up to a newline or end of input. The newline is dropped, but a carriage return would
    // be kept.
    for (int c; (c = std::fgetc(tty)) != EOF && c != '\n';) line += static_cast<char>(c);
    if (isTty) tcsetattr(fd, TCSAFLUSH, &old);
    // With echo off, the user's Enter printed nothing, so this newline moves the terminal onto a
    // fresh line.
    std::fputc('\n', tty);
    std::fclose(tty);
    return line;
}

// Returns a callable rather than the password itself, so the file, variable or prompt is read when
// the key loader invokes it. --pass-file is chosen over --pass-env, and either is chosen over the
// terminal.
TPasswordSource Password(const SignCall& c, const std::string& keyFile) {
    if (!c.passFile.empty()) {
        const std::string file = c.passFile;
        return [file] {
            std::vector<std::uint8_t> bytes;
            try {
                // ReadWholeFile is given a limit of 64 * 1024 bytes. A read failure is rethrown as
                // a sign error naming the password file, with the original reason kept.
                bytes = ReadWholeFile(file, 64 * 1024);
            } catch (const Exception& e) {
                throw ESignError(TErrorKind::CannotOpen, "cannot read the password file " + file, e.Reason());
            }
            std::string text(bytes.begin(), bytes.end());
            // Keeps only the text before the first CR or LF: "secret\r\n" gives "secret", and a
            // file with no line end is used whole.
            text = text.substr(0, text.find_first_of("\r\n"));
            return text;
        };
    }
    if (!c.passEnv.empty()) {
        const std::string var = c.passEnv;
        return [var] {
            // A variable that is not set is an error, but one that is set and empty yields an
            // empty password.
            const char* v = std::getenv(var.c_str());
            if (!v)
                throw ESignError(TErrorKind::NoPassword, "the environment variable " + var + " is not set");
            return std::string(v);
        };
    }
    return [keyFile] { return Prompt(keyFile); };
}

// Maps the --certify words to 1, 2 and 3 in the order the help lists them, and no option to 0. Any
// other word is a usage error.
int Certify(const std::string& text) {
    if (text.empty()) return 0;
    if (text == "no-changes") return 1;
    if (text == "form-fill") return 2;
    if (text == "annotations") return 3;
    throw cli::UsageError("--certify takes no-changes, form-fill or annotations, not '" + text + "'");
}

int Sign(SignCall& c) {
    // The checks run in this order so the user is told the first missing piece: the file, then the
    // output, the position and the signer.
    if (c.files.empty()) throw cli::UsageError("no PDF file given");
    if (c.files.size() > 1) throw cli::UsageError("one PDF file at a time, please");
    const std::string& in = c.files[0];
    std::string out = c.output;
    if (c.inPlace) {
        // With --in-place, -o may be left out or may equal the input; any other output is refused.
        if (!out.empty() && out != in) throw cli::UsageError("--in-place replaces the input; leave out -o");
        out = in;
    }
    cli::RequireOutput(out, "-o OUT.pdf, or --in-place");
    if (!c.at) throw cli::UsageError("where does the seal go? give --at X,Y (and --page N)");
    const bool pem = !c.key.empty() || !c.cert.empty();
    // The two sides are equal when both forms are given or neither is, so --p12 combined with
    // --key fails here, and so does giving no signer.
    if (c.p12.empty() == !pem) throw cli::UsageError("give the signer as --p12 FILE, or as --key KEY.pem --cert CERT.pem");
    if (pem && (c.key.empty() || c.cert.empty())) throw cli::UsageError("--key and --cert go together");
    if (!c.p12.empty() && !c.chain.empty()) throw cli::UsageError("--chain goes with --key and --cert; a .p12 holds its chain");
    // Password would otherwise silently prefer the file, so giving both is refused here.
    if (!c.passFile.empty() && !c.passEnv.empty()) throw cli::UsageError("give --pass-file or --pass-env, not both");
    if (c.tsaTimeout <= 0) throw cli::UsageError("--tsa-timeout takes a number of seconds above 0");

    TSignJob job;
    // The page defaults to 1. Negative pages are passed on as given; the help says -1 means the
    // last page.
    job.place = {c.page.value_or(1), c.at->first, c.at->second, c.rotate};
    job.certify = Certify(c.certify);
    job.field = c.field;
    job.reason = c.reason;
    job.location = c.location;
    job.tsaUrl = c.tsa;
    job.tsaTimeoutSeconds = c.tsaTimeout;

    const TSealDesign design = c.seal.Design();
    // Uses the name seal's text when the design has one, and the title text otherwise; an explicit
    // --field is carried separately in job.field.
    job.fieldFallback = !design.Name.Text.empty() ? NameSealText(design.Name) : design.Title.Text;
    // The key is loaded before the seal is prepared. For PEM input the password prompt names the
    // key file, and for PKCS#12 it names the .p12.
    const TSigningKey key = c.p12.empty() ? LoadPemKey(c.key, c.cert, c.chain, Password(c, c.key))
                                          : LoadPkcs12(c.p12, Password(c, c.p12));
    // Emblem trouble is refused, while the remaining warnings are only printed before signing.
    const auto seal = TPreparedSeal::Prepare(design, TEmblemTrouble::Refuse);
    for (const TMessage& w : seal->Warnings) std::cerr << "sigilcraft-cli: warning: " << MessageText(w).toStdString() << "\n";
    // inPlace is passed along because, with --in-place, out names the input file itself.
    SignPdfFile(in, out, seal->VectorBytes(TSealVectorFormat::Pdf), key, job, c.inPlace);
    return 0;
}

cli::Action DefineSign(CLI::App& parser) {
    auto call = std::make_shared<SignCall>();
    SignCall& c = *call;
    // TakeAll keeps every occurrence, and trigger_on_parse runs the callback once for each. Plain
    // assignments therefore let the last value win, while --chain collects them all.
    auto add = [&parser](const char* names, std::function<void(const std::string&)> apply) {
        parser.add_option_function<std::string>(names, std::move(apply))
            ->trigger_on_parse()
            ->multi_option_policy(CLI::MultiOptionPolicy::TakeAll);
    };
    c.seal.Add(parser);
    add("-o,--output", [&c](const std::string& v) { c.output = v; });
    // Non-integers and page 0 are refused while parsing; negative pages count from the end.
    add("--page", [&c](const std::string& v) {
        int page = 0;
        if (!TryStrToInt(v, page) || page == 0)
            throw cli::UsageError("--page: '" + v + "' is not a page; pages count from 1, or from -1 at the end");
        c.page = page;
    });
    // Splits at the first comma, so "150,240" gives x 150 and y 240. In "150,240,1" the y text
    // "240,1" is rejected by Number.
    add("--at", [&c](const std::string& v) {
        const std::size_t comma = v.find(',');
        if (comma == std::string::npos) throw cli::UsageError("--at takes X,Y in mm, not '" + v + "'");
        c.at = {Number("--at", v.substr(0, comma)), Number("--at", v.substr(comma + 1))};
    });
    add("--rotate", [&c](const std::string& v) { c.rotate = Number("--rotate", v); });
    add("--p12", [&c](const std::string& v) { c.p12 = v; });
    add("--key", [&c](const std::string& v) { c.key = v; });
    add("--cert", [&c](const std::string& v) { c.cert = v; });
    add("--chain", [&c](const std::string& v) { c.chain.push_back(v); });
    add("--pass-file", [&c](const std::string& v) { c.passFile = v; });
    add("--pass-env", [&c](const std::string& v) { c.passEnv = v; });
    add("--tsa", [&c](const std::string& v) { c.tsa = v; });
    add("--tsa-timeout", [&c](const std::string& v) {
        // TryStrToInt writes straight into tsaTimeout. Values that are not above zero are refused
        // later, in Sign.
        if (!TryStrToInt(v, c.tsaTimeout)) throw cli::UsageError("--tsa-timeout: '" + v + "' is not a number");
    });
    add("--field", [&c](const std::string& v) { c.field = v; });
    add("--reason", [&c](const std::string& v) { c.reason = v; });
    add("--location", [&c](const std::string& v) { c.location = v; });
    add("--certify", [&c](const std::string& v) { c.certify = v; });
    // The flag and the positional file are bound directly to the call's fields, without callbacks.
    parser.add_flag("--in-place", c.inPlace);
    parser.add_option("file", c.files);
    return [call] { return Sign(*call); };
}

}  // namespace

SIGIL_CLI_COMMAND("sign",
                  "sign IN.pdf [--preset NAME | --design FILE.json] [seal options] [--page N] --at X,Y [--rotate DEG] "
                  "(--p12 FILE | --key KEY.pem --cert CERT.pem [--chain CA.pem]...) [--pass-file F | --pass-env VAR] "
                  "[--tsa URL] [--field NAME] [--reason TEXT] [--location TEXT] [--certify LEVEL] "
                  "(-o OUT.pdf | --in-place)",
                  "Sign a PDF (PAdES): the seal as the visible signature, appended so earlier signatures hold.",
                  Help(), DefineSign);
