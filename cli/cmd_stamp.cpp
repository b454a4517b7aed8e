// sigilcraft-cli stamp: a seal put on pages of an existing PDF as vectors,
// and the cross-page seal over the right edges of a run of pages.
#include <QString>

#include <cmath>
#include <fstream>
#include <iostream>
#include <memory>
#include <optional>
#include <regex>
#include <string>
#include <tuple>
#include <vector>

#include "cli/Cli.h"
#include "cli/DesignFields.h"
#include "cli/SealOptions.h"
#include "cli/StampPlaces.h"
#include "platform/Errors.h"
#include "seal/render/PreparedSeal.h"
#include "seal/model/SealPresets.h"
#include "stamp/PdfStamp.h"
#include "seal/model/MessageText.h"

namespace {

const char* const kPlaces =
    "Where it goes:\n"
    "  --page N               page to stamp, from 1; -1 is the last page (default 1)\n"
    "  --at X,Y               the seal's centre, mm from the page's top-left corner\n"
    "  --rotate DEG           turn the seal clockwise (default 0)\n"
    "  --across               the cross-page seal: one strip a page at the right edge\n"
    "  --pages A-B            pages of the cross-page seal (default: all); -1 is the last\n"
    "  --at-y Y               the cross-page seal's centre, mm from the top\n"
    "  --group N              at most N pages share one cross-page seal (default 6)\n"
    "  --place SPEC           a seal of its own and where it goes, repeatable:\n"
    "                         'preset=company,page=-1,at=60,230', 'design=b.json,\n"
    "                         title=乙方有限公司,page=-1,at=150,230,rotate=-8' or\n"
    "                         'preset=contract,across,y=140,pages=1--1'\n"
    "  --plan PLAN.json       placements from a file: {\"placements\": [{\"preset\":\n"
    "                         \"company\", \"set\": {\"title\": ...}, \"page\": -1, \"at\": [60, 230]},\n"
    "                         {\"design\": \"b.json\", ...}, {\"across\": true, \"y\": 140}]}\n"
    "  -o, --output OUT.pdf   the stamped document\n"
    "  --in-place             replace IN.pdf itself (atomically) instead of -o\n"
    "  --password-file FILE   the password opening a protected IN.pdf (its first line);\n"
    "                         the protection is kept. Never on the command line.\n"
    "Each --page starts a seal; the --at and --rotate after it are its own.\n"
    "A second --at on the same page adds another seal there. For example:\n"
    "  stamp contract.pdf --preset contract --page -1 --at 150,240 -o signed.pdf\n"
    "  stamp contract.pdf --preset contract --page 1 --at 40,40 --page 3 --at 150,250 --rotate -12 -o out.pdf\n"
    "  stamp contract.pdf --preset contract --across --at-y 140 -o out.pdf\n";

std::string Help() { return std::string("The seal, as make takes it:\n") + cli::SealOptionsHelp + kPlaces; }

// One seal's position, filled in by --page, --at and --rotate. When the job is built, a missing
// page becomes 1 and a missing rotation 0, while a missing --at is an error.
struct Placement {
    std::optional<int> page;
    std::optional<std::pair<double, double>> at;
    std::optional<double> rotate;
};

struct StampCall {
    std::vector<std::string> files;
    std::string output;
    bool inPlace = false, across = false;
    cli::SealOptions seal;
    std::vector<Placement> placements;
    std::string pagesText;
    std::optional<double> atY;
    std::optional<int> group;
    std::vector<cli::PlaceSpec> places;  // --place and --plan, in the order given
    std::string passwordFile;

    // Creates the first placement on demand, so an --at or --rotate before any --page belongs to a
    // seal on page 1.
    Placement& Current() {
        if (placements.empty()) placements.emplace_back();
        return placements.back();
    }
};

// Trims the text and parses it through QString. Text Qt cannot read, and infinity or NaN, become a
// usage error naming the option.
double Number(const std::string& option, const std::string& text) {
    bool ok = false;
    const double v = QString::fromStdString(text).trimmed().toDouble(&ok);
    if (!ok || !std::isfinite(v)) throw cli::UsageError(option + ": '" + text + "' is not a number");
    return v;
}

// Non-integers and 0 are refused; "-1" passes and stands for the last page.
int PageNumber(const std::string& option, const std::string& text) {
    int v = 0;
    if (!TryStrToInt(text, v) || v == 0)
        throw cli::UsageError(option + ": '" + text + "' is not a page; pages count from 1, or from -1 at the end");
    return v;
}

// Splits at the first comma into x and y in mm, and both parts must be finite numbers.
std::pair<double, double> Point(const std::string& text) {
    const std::size_t comma = text.find(',');
    if (comma == std::string::npos) throw cli::UsageError("--at takes X,Y in mm, not '" + text + "'");
    return {Number("--at", text.substr(0, comma)), Number("--at", text.substr(comma + 1))};
}

// "A-B", each side a page number that may count from the end: 2-5, -3--1, 1--1.
std::pair<int, int> PageRange(const std::string& text) {
    // Anchored, with spaces allowed around each number and the dash, and an optional minus on each
    // side: "1--1" gives 1 and -1, and "-3--1" gives -3 and -1.
    static const std::regex range(R"(^\s*(-?\d+)\s*-\s*(-?\d+)\s*$)");
    std::smatch m;
    if (!std::regex_match(text, m, range)) throw cli::UsageError("--pages takes A-B, for example 1-4, not '" + text + "'");
    // Each side then goes through PageNumber, so 0 is refused there; the order of A and B is not
    // checked here.
    return {PageNumber("--pages", m[1]), PageNumber("--pages", m[2])};
}

// The first line of a small file, without its line end.
std::string PasswordFrom(const std::string& file) {
    // Reads byte by byte up to the first newline and allows at most 1024 characters. A trailing CR
    // is dropped, so "pw\r\n" gives "pw", and an empty first line is an error.
    std::ifstream in(file, std::ios::binary);
    if (!in) throw cli::UsageError("--password-file: cannot read " + file);
    std::string line;
    char ch;
    while (in.get(ch) && ch != '\n') {
        if (line.size() >= 1024) throw cli::UsageError("--password-file: " + file + " is not a password (its first line is too long)");
        line += ch;
    }
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.empty()) throw cli::UsageError("--password-file: " + file + " starts with an empty line");
    return line;
}

int Stamp(StampCall& c) {
    if (c.files.empty()) throw cli::UsageError("no PDF file given");
    if (c.files.size() > 1) throw cli::UsageError("one PDF file at a time, please");
    if (c.seal.presetGiven && !c.seal.designFile.empty())
        throw cli::UsageError("give --preset or --design, not both");
    const std::string& in = c.files[0];
    std::string out = c.output;
    if (c.inPlace) {
        if (!out.empty() && out != in) throw cli::UsageError("--in-place replaces the input; leave out -o");
        out = in;
    }
    cli::RequireOutput(out, "-o OUT.pdf, or --in-place");

    TStampJob job;
    // Every gathered placement needs an --at. The page defaults to 1 and the rotation to 0.
    for (const Placement& p : c.placements) {
        if (!p.at)
            throw cli::UsageError("the seal on page " + std::to_string(p.page.value_or(1)) + " has no --at X,Y");
        job.placements.push_back({p.page.value_or(1), p.at->first, p.at->second, p.rotate.value_or(0)});
    }
    // --at-y, --pages and --group apply only with --across. Without it, the error names --at-y if
    // given, else --group, else --pages.
    if (c.across) {
        if (!c.atY) throw cli::UsageError("--across needs --at-y Y, the seal's centre in mm from the top");
        TAcrossPlacement a;
        a.yMm = *c.atY;
        // Without --pages, firstPage and lastPage keep TAcrossPlacement's own defaults, which the
        // help describes as all pages.
        if (!c.pagesText.empty()) std::tie(a.firstPage, a.lastPage) = PageRange(c.pagesText);
        // 0 means --group was not given; --group itself accepts only 2 or more.
        a.group = c.group.value_or(0);
        job.across.push_back(a);
    } else if (c.atY || !c.pagesText.empty() || c.group) {
        throw cli::UsageError(std::string(c.atY ? "--at-y" : c.group ? "--group" : "--pages") + " belongs to --across");
    }
    // At least one seal source is required: --page/--at placements, --across, or --place/--plan.
    if (job.placements.empty() && job.across.empty() && c.places.empty())
        throw cli::UsageError("nowhere to stamp: give --page N --at X,Y, --across --at-y Y, --place or --plan");
    // The password is read once, before anything is stamped, and the same one is given to every
    // seal's job below.
    if (!c.passwordFile.empty()) job.password = PasswordFrom(c.passwordFile);
    if (!c.places.empty()) {
        // Every seal in one go: each its own design, the document written once.
        std::vector<std::string> warnings;
        std::vector<TPlanSeal> seals = cli::PlanSeals(c.places, c.seal, warnings);
        // When the command line also placed its own seal, that seal is prepared and put first,
        // carrying job with its placements and its cross-page strip.
        if (!job.placements.empty() || !job.across.empty()) {
            const auto own = TPreparedSeal::Prepare(c.seal.Design(), TEmblemTrouble::Refuse);
            for (const TMessage& w : own->Warnings) warnings.push_back(MessageText(w).toStdString());
            seals.insert(seals.begin(), TPlanSeal{own->VectorBytes(TSealVectorFormat::Pdf), job});
        }
        for (TPlanSeal& seal : seals) seal.job.password = job.password;
        StampPlanFile(in, out, seals, c.inPlace, &warnings);
        // Warnings from PlanSeals, from the command-line seal and from StampPlanFile are printed
        // together, after the file is written.
        for (const std::string& w : warnings) std::cerr << "sigilcraft-cli: warning: " << w << "\n";
        return 0;
    }

    // Without --place or --plan there is one seal. Its preparation warnings are printed before
    // stamping, and the stamper's own warnings after.
    const auto seal = TPreparedSeal::Prepare(c.seal.Design(), TEmblemTrouble::Refuse);
    for (const TMessage& w : seal->Warnings) std::cerr << "sigilcraft-cli: warning: " << MessageText(w).toStdString() << "\n";
    std::vector<std::string> warnings;
    StampPdfFile(in, out, seal->VectorBytes(TSealVectorFormat::Pdf), job, c.inPlace, &warnings);
    for (const std::string& w : warnings) std::cerr << "sigilcraft-cli: warning: " << w << "\n";
    return 0;
}

cli::Action DefineStamp(CLI::App& parser) {
    auto call = std::make_shared<StampCall>();
    StampCall& c = *call;
    auto add = [&parser](const char* names, std::function<void(const std::string&)> apply) {
        parser.add_option_function<std::string>(names, std::move(apply))
            ->trigger_on_parse()
            ->multi_option_policy(CLI::MultiOptionPolicy::TakeAll);
    };
    add("-o,--output", [&c](const std::string& v) { c.output = v; });
    c.seal.Add(parser);
    // --page starts a new placement unless the current one has neither a page nor an --at. So
    // "--rotate -12 --page 3" keeps the rotation for page 3, while "--page 1 --at 40,40 --page 3"
    // opens a second seal.
    add("--page", [&c](const std::string& v) {
        const int page = PageNumber("--page", v);
        if (c.placements.empty() || c.Current().page || c.Current().at) c.placements.emplace_back();
        c.Current().page = page;
    });
    add("--at", [&c](const std::string& v) {
        const auto at = Point(v);
        // A second --at copies the current page into a new placement, so "--page 2 --at 10,10 --at
        // 50,50" gives two seals on page 2. The rotation is not copied.
        if (c.Current().at) c.placements.push_back({c.Current().page, {}, {}});
        c.Current().at = at;
    });
    // The rotation goes to the current placement, creating a page-1 placement if there is none
    // yet; a later --rotate replaces it.
    add("--rotate", [&c](const std::string& v) { c.Current().rotate = Number("--rotate", v); });
    // Only stored here; PageRange parses it in Stamp, and only when --across is given.
    add("--pages", [&c](const std::string& v) { c.pagesText = v; });
    add("--password-file", [&c](const std::string& v) { c.passwordFile = v; });
    add("--at-y", [&c](const std::string& v) { c.atY = Number("--at-y", v); });
    add("--group", [&c](const std::string& v) {
        int n = 0;
        // Values below 2 are refused, as is anything that is not an integer.
        if (!TryStrToInt(v, n) || n < 2)
            throw cli::UsageError("--group: '" + v + "' is not a number of pages of two or more");
        c.group = n;
    });
    // --place and --plan both append to one list as they are parsed, so the list keeps
    // command-line order.
    add("--place", [&c](const std::string& v) { c.places.push_back(cli::ParsePlace(v)); });
    add("--plan", [&c](const std::string& v) {
        for (cli::PlaceSpec& p : cli::ReadStampPlan(v)) c.places.push_back(std::move(p));
    });
    parser.add_flag("--across", c.across);
    parser.add_flag("--in-place", c.inPlace);
    parser.add_option("file", c.files);
    return [call] { return Stamp(*call); };
}

}  // namespace

SIGIL_CLI_COMMAND("stamp",
                  "stamp IN.pdf [--preset NAME | --design FILE.json] (--page N --at X,Y [--rotate DEG] ... | "
                  "--across [--pages A-B] [--group N] --at-y Y | --place SPEC ... | --plan PLAN.json) (-o OUT.pdf | --in-place)",
                  "Put a seal on pages of a PDF as vectors, or the cross-page seal over their right edges.", Help(),
                  DefineStamp);
