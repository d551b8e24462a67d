/*
 * Registers the placement options and resolves their texts into one Placement per operand. CLI11
 * fills a PlacementTexts during parsing, and ResolvePlacements must run after that. It brings
 * lettered and numbered options into one list of Given entries, puts the common centre in front,
 * and passes each entry to the parser for its kind. The first error ends the work and is returned
 * as text.
 */
#include "placement_options.h"

#include <algorithm>
#include <cstdlib>

// A const at namespace scope is local to its source file by default; the extern declaration in the
// included header is what makes this one visible elsewhere.
const char* const kPlacementHelp =
    "Placement of an operand, in this order: scale, then rotate, both about --about (default the origin), then "
    "move. --move-a/--rotate-a/--scale-a place A, --move-b/--rotate-b/--scale-b place B; --move N:X,Y,Z, "
    "--rotate N:DEG,AX,AY,AZ and --scale N:S place operand N, counted from 1 in the order given (A is 1, B is 2), "
    "and may be repeated for other operands. --about X,Y,Z is the centre for every operand, --about N:X,Y,Z for "
    "operand N alone.";

namespace {

// The numeric values matter: ResolvePlacements uses them as offsets into four slots per operand,
// so a further kind needs a larger stride there.
enum class Piece { kMove, kRotate, kScale, kAbout };

// One option as given: which operand it names (0 for every operand, --about
// only), and the numbers after the operand.
struct Given {
    std::string option;  // as the user wrote it, for messages
    Piece piece;
    size_t operand;      // from 1; 0 for all
    std::string text;
};

std::string parsePiece(const Given& g, Placement* p)
{
    switch (g.piece) {
    case Piece::kMove: return ParseMove(g.option, g.text, p);
    case Piece::kRotate: return ParseRotation(g.option, g.text, p);
    case Piece::kScale: return ParseScale(g.option, g.text, p);
    case Piece::kAbout: return ParseAbout(g.option, g.text, p);
    }
    // Reached only by a value that is none of the enumerators.
    return std::string();
}

// "N:rest" into N and rest; false when there is no operand number.
bool splitOperand(const std::string& text, size_t* operand, std::string* rest)
{
    // "2:1,0,0" gives operand 2 and the rest "1,0,0". On failure neither output is written, and
    // ResolvePlacements counts on its operand staying 0.
    const size_t colon = text.find(':');
    if (colon == std::string::npos || colon == 0)
        return false;
    const std::string number = text.substr(0, colon);
    char* end = nullptr;
    const unsigned long n = std::strtoul(number.c_str(), &end, 10);
    // strtoul accepts a sign and would wrap "-1" to a huge number, so signs are refused. The
    // length limit keeps the number to six digits.
    if (end != number.c_str() + number.size() || number[0] == '-' || number[0] == '+' || n == 0 ||
        number.size() > 6)
        return false;
    *operand = size_t(n);
    *rest = text.substr(colon + 1);
    return true;
}

// The words complete the message "operand N is ... twice".
const char* pieceName(Piece p)
{
    switch (p) {
    case Piece::kMove: return "moved";
    case Piece::kRotate: return "turned";
    case Piece::kScale: return "scaled";
    case Piece::kAbout: return "given a centre";
    }
    return "";
}

}  // namespace

// The options are bound to the members of `t`, so it has to outlive the parsing of the command
// line.
void AddPlacementOptions(CLI::App& c, PlacementTexts& t)
{
    c.add_option("--move-a", t.moveA, "move A by X,Y,Z (applied last)");
    c.add_option("--rotate-a", t.rotateA, "turn A by DEG degrees about the axis AX,AY,AZ through --about");
    c.add_option("--scale-a", t.scaleA, "scale A by S, or by SX,SY,SZ per axis, about --about (applied first)");
    c.add_option("--move-b", t.moveB, "move B by X,Y,Z (applied last)");
    c.add_option("--rotate-b", t.rotateB, "turn B by DEG degrees about the axis AX,AY,AZ through --about");
    c.add_option("--scale-b", t.scaleB, "scale B by S, or by SX,SY,SZ per axis, about --about (applied first)");
    // One value per occurrence, so that an operand file after the option
    // stays an operand.
    auto repeated = [&c](const char* name, std::vector<std::string>& into, const char* help) {
        // expected(1) limits what one occurrence takes, while TakeAll collects the values of all
        // occurrences.
        c.add_option(name, into, help)->expected(1)->multi_option_policy(CLI::MultiOptionPolicy::TakeAll);
    };
    repeated("--move", t.move, "N:X,Y,Z moves operand N (1 is A, 2 is B, ...); repeat for other operands");
    repeated("--rotate", t.rotate, "N:DEG,AX,AY,AZ turns operand N about the axis through its --about centre");
    repeated("--scale", t.scale, "N:S or N:SX,SY,SZ scales operand N about its --about centre");
    repeated("--about", t.about,
             "X,Y,Z: centre of every operand's turn and scale (default 0,0,0); N:X,Y,Z for operand N alone");
}

std::string ResolvePlacements(const PlacementTexts& t, size_t operands, std::vector<Placement>* out)
{
    std::vector<Given> given;
    // The tables hold references to the caller's texts, which is enough because they are used only
    // within this call.
    const struct {
        const char* option;
        Piece piece;
        size_t operand;
        const std::string& text;
    } lettered[] = {
        {"--move-a", Piece::kMove, 1, t.moveA},   {"--rotate-a", Piece::kRotate, 1, t.rotateA},
        {"--scale-a", Piece::kScale, 1, t.scaleA}, {"--move-b", Piece::kMove, 2, t.moveB},
        {"--rotate-b", Piece::kRotate, 2, t.rotateB}, {"--scale-b", Piece::kScale, 2, t.scaleB},
    };
    // An empty text stands for an option that was not given.
    for (const auto& l : lettered)
        if (!l.text.empty())
            given.push_back({l.option, l.piece, l.operand, l.text});
    const struct {
        const char* option;
        Piece piece;
        const std::vector<std::string>& texts;
        const char* form;
    } numbered[] = {
        {"--move", Piece::kMove, t.move, "N:X,Y,Z"},
        {"--rotate", Piece::kRotate, t.rotate, "N:DEG,AX,AY,AZ"},
        {"--scale", Piece::kScale, t.scale, "N:S or N:SX,SY,SZ"},
        {"--about", Piece::kAbout, t.about, "X,Y,Z or N:X,Y,Z"},
    };
    for (const auto& n : numbered)
        for (const std::string& text : n.texts) {
            // Starts as an entry for every operand with the whole text, which is what "--about
            // 1,2,3" keeps. "--move 3:1,0,0" becomes operand 3 with the text "1,0,0", and its
            // messages quote the option in full.
            Given g{n.option, n.piece, 0, text};
            std::string rest;
            if (splitOperand(text, &g.operand, &rest)) {
                g.option = std::string(n.option) + " " + text;
                g.text = rest;
            } else if (n.piece != Piece::kAbout) {
                // Only --about may go without a number. A text such as "0:1,2,3" is taken there as
                // a common centre and then refused by ParseAbout at the colon.
                return std::string(n.option) + ": expected " + n.form +
                       " (N the operand's number, 1 for A), got '" + text + "'";
            }
            given.push_back(g);
        }

    out->assign(operands, Placement());
    // The common centre first, so that an operand's own centre replaces it
    // wherever it stands on the command line.
    std::stable_partition(given.begin(), given.end(),
                          [](const Given& g) { return g.piece == Piece::kAbout && g.operand == 0; });
    bool common = false;
    // Remembers which option filled each slot, for the message about duplicates. Turning operand 2
    // uses slot (2 - 1) * 4 + 1 = 5.
    std::vector<std::string> placedBy(operands * 4);
    for (const Given& g : given) {
        // This has to come before the slot and the placement are indexed by the operand's number.
        if (g.operand > operands)
            return g.option + ": there " + (operands == 1 ? std::string("is 1 operand")
                                                          : "are " + std::to_string(operands) + " operands");
        std::string wrong;
        if (g.operand == 0) {
            if (common)
                return "--about: the common centre is given twice";
            // The common centre is tracked apart from `placedBy`, so an operand's own centre can
            // replace it without counting as a duplicate.
            common = true;
            for (size_t i = 0; i < operands && wrong.empty(); ++i)
                wrong = parsePiece(g, &(*out)[i]);
            if (!wrong.empty())
                return wrong;
            continue;
        }
        // --move-a and "--move 1:1,0,0" meet in slot 0, so the second is reported whichever form
        // it takes.
        std::string& by = placedBy[(g.operand - 1) * 4 + size_t(g.piece)];
        if (!by.empty())
            return "operand " + std::to_string(g.operand) + " is " + pieceName(g.piece) + " twice (" + by + " and " +
                   g.option + ")";
        by = g.option;
        wrong = parsePiece(g, &(*out)[g.operand - 1]);
        if (!wrong.empty())
            return wrong;
    }
    return std::string();
}
