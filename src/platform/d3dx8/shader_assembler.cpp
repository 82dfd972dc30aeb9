// The shader assembler: vertex- and pixel-shader assembly text into the token stream of
// platform/d3d8/shader_code.h. Two passes: the first reads every line into a statement (syntax
// and registers), the second applies the version's rules and writes the code.
#include <cctype>
#include <cstdarg>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "platform/d3d8/pipeline/14_shader_decode.h"
#include "platform/d3d8/shader_code.h"
#include "platform/d3dx8/buffer.h"
#include "platform/d3dx8/d3dx8.h"

namespace {

// Error counts every error but writes only the first 20; once the count passes 20, Run stops
// reading lines, and ReadLine pushes it past the limit on purpose to stop at a bad version.
constexpr int kMaxErrors = 20;
// Checked in Run against the sum of each vertex statement's slots, and only when validation is on.
constexpr int kMaxVertexSlots = 128;

// The register names of the language (lower case, as operands are read): the type each names in
// vertex or pixel shaders, and the number of the output registers that take none.
struct RegisterName {
    const char* name;
    bool vertex, pixel;
    int type;
    int fixed; // -1: a number follows the name
};
// ReadRegister matches these exactly against the run of letters at the start of an operand, so
// "od1" reads the name "od" and then the number 1, while "opos" takes its number from the last
// field and no digits may follow. The two flags decide whether the name is known in the current
// shader kind.
constexpr RegisterName kRegisterNames[] = {
    {"r", true, true, D3DSPR_TEMP, -1},
    {"v", true, true, D3DSPR_INPUT, -1},
    {"c", true, true, D3DSPR_CONST, -1},
    {"a", true, false, D3DSPR_ADDR, -1},
    {"t", false, true, D3DSPR_TEXTURE, -1},
    {"od", true, false, D3DSPR_ATTROUT, -1},
    {"ot", true, false, D3DSPR_TEXCRDOUT, -1},
    {"opos", true, false, D3DSPR_RASTOUT, D3DSRO_POSITION},
    {"ofog", true, false, D3DSPR_RASTOUT, D3DSRO_FOG},
    {"opts", true, false, D3DSPR_RASTOUT, D3DSRO_POINT_SIZE},
};

struct Register {
    // -1 marks a register not yet read; ReadRegister relies on it to tell that no name matched.
    int type = -1;
    int number = 0;
    bool relative = false; // c[a0.x + number]
};

struct Dest {
    Register reg;
    // Stays 0xF when the operand has no '.', which is a full write.
    DWORD mask = 0xF; // bit 0 x ... bit 3 w
};

struct Source {
    Register reg;
    int modifier = D3DSPSM_NONE;
    // Identity until a swizzle is read; ReadSource fills a short swizzle out to four.
    BYTE swizzle[4] = {0, 1, 2, 3};
};

// One instruction as read from its line.
struct Statement {
    int line = 0;
    // Set for every stored statement: ReadInstruction returns false when the lookup fails, so the
    // second pass can dereference it freely.
    const ZdShaderInstruction* instruction = nullptr;
    std::string mnemonic; // as written, for messages
    bool coissue = false;
    bool saturate = false;
    // Power of two of the instruction modifier: _x2 is 1, _x4 2, _x8 3, _d2 -1, _d4 -2, _d8 -3.
    int shift = 0;
    Dest dest;
    Source sources[3];
    // Five slots so that def fits its register and four values; index 0 is the destination
    // whenever the instruction has one.
    std::string operands[5]; // as written, for messages
    float values[4] = {};    // def
};

bool IsIdentity(const BYTE* s) {
    return s[0] == 0 && s[1] == 1 && s[2] == 2 && s[3] == 3;
}
// With c = 3 this is .w (or .a), with c = 2 .z (or .b).
bool IsReplicate(const BYTE* s, int c) {
    return s[0] == c && s[1] == c && s[2] == c && s[3] == c;
}

// Drops every whitespace character as well as lowering, so "c[ A0.x + 3 ]" becomes "c[a0.x+3]" and
// the index terms can be compared as plain strings.
std::string Lower(std::string_view s) {
    std::string out;
    for (char ch : s)
        if (!isspace((unsigned char)ch)) out += (char)tolower((unsigned char)ch);
    return out;
}

std::string_view Trim(std::string_view s) {
    while (!s.empty() && isspace((unsigned char)s.front())) s.remove_prefix(1);
    while (!s.empty() && isspace((unsigned char)s.back())) s.remove_suffix(1);
    return s;
}

// Only called once version_ is set, so the default can only be reached by the last pixel version.
const char* VersionName(DWORD version) {
    switch (version) {
    case D3DVS_VERSION(1, 0):
        return "vs.1.0";
    case D3DVS_VERSION(1, 1):
        return "vs.1.1";
    case D3DPS_VERSION(1, 0):
        return "ps.1.0";
    case D3DPS_VERSION(1, 1):
        return "ps.1.1";
    case D3DPS_VERSION(1, 2):
        return "ps.1.2";
    case D3DPS_VERSION(1, 3):
        return "ps.1.3";
    default:
        return "ps.1.4";
    }
}

// Reads "vs.1.1", "ps_1_4" and the like; 0 when the word is no version, ~0u for a shader kind
// with a version we do not assemble.
DWORD ParseVersion(const std::string& word) {
    // A word that does not start with vs or ps is no version at all, which keeps ordinary
    // mnemonics out.
    if (word.size() < 2 || (word.compare(0, 2, "vs") != 0 && word.compare(0, 2, "ps") != 0))
        return 0;
    const bool vertex = word[1] == 's' && word[0] == 'v';
    // "vs", "vsx" or "psomething" give 0 so they are read as instructions; "vs.1.1" gives
    // D3DVS_VERSION(1, 1), while "vs.2.0", "ps.1.5" or "vs.1.10" give ~0u.
    if (word.size() == 2) return 0;
    char sep = word[2];
    if (sep != '.' && sep != '_') return 0;
    if (word.size() != 6 || word[4] != sep || !isdigit((unsigned char)word[3]) ||
        !isdigit((unsigned char)word[5]))
        return ~0u;
    int major = word[3] - '0', minor = word[5] - '0';
    if (major != 1) return ~0u;
    if (vertex) return minor <= 1 ? D3DVS_VERSION(1, minor) : ~0u;
    return minor <= 4 ? D3DPS_VERSION(1, minor) : ~0u;
}

// Built once per call, fed with Run, then read through Failed, Errors, Code and Constants. The
// first pass fills statements_, the second runs the Check methods in statement order, sharing the
// pixel rule state below, and Encode only runs when no error was found.
class Assembler {
  public:
    // False under D3DXASM_SKIPVALIDATION, which turns off the count, order and pairing rules that
    // test this flag.
    explicit Assembler(bool validate) : validate_(validate) {}

    void Run(std::string_view text);
    bool Failed() const { return errorCount_ > 0; }
    const std::string& Errors() const { return errors_; }
    const std::vector<DWORD>& Code() const { return code_; }
    const std::vector<DWORD>& Constants() const { return constants_; }

  private:
    void Error(int line, const char* format, ...) __attribute__((format(printf, 3, 4)));
    void ReadLine(int line, std::string_view text);
    bool ReadInstruction(Statement& st, std::string_view word, std::string_view rest);
    bool ReadRegister(const std::string& text, size_t& i, Register& reg, int line,
                      const std::string& operand);
    bool ReadDest(Statement& st, const std::string& operand, Dest& dest);
    bool ReadSource(Statement& st, const std::string& operand, Source& source);
    bool CheckRegister(int line, const std::string& operand, const Register& reg);
    void CheckVertex(const Statement& st);
    void CheckPixel(const Statement& st, size_t index);
    void CheckPixelCoissue(const Statement& st, const Statement* previous);
    void CheckPixelCounts(const Statement& st);
    void CheckPixelDest(const Statement& st);
    void CheckPixelSources(const Statement& st);
    void CheckPs14TextureSource(const Statement& st, const Source& src);
    void CheckPixelSource(const Statement& st, int s, const std::string& text);
    void CheckTextureSource(const Statement& st, int s);
    void CheckPixelInstruction(const Statement& st);
    void CheckTextureMatrices(const Statement& st, size_t index);
    void CheckPixelEnd(int lastLine);
    void CheckDeviceTakes();
    void Encode(const Statement& st);

    bool validate_;
    int errorCount_ = 0;
    std::string errors_;
    DWORD version_ = 0;
    WORD versionBit_ = 0;
    bool vertex_ = false;
    std::vector<Statement> statements_;
    std::vector<DWORD> code_;
    std::vector<DWORD> constants_;

    // Pixel-shader rule state.
    bool hasPhase_ = false;
    // Run sets this to 1 when a phase statement exists and to 2 otherwise, so a shader without a
    // phase is checked as if it were all second phase.
    int phase_ = 2;
    bool arithSeen_ = false;
    // Reset at the phase statement so the texture-before-arithmetic rule and both limits apply to
    // each phase on its own.
    int texCount_ = 0, arithCount_ = 0;
    // Indexed by texture register number and not reset at a phase.
    bool textureWritten_[8] = {};
    // Reset at the phase statement, so only writes in the second phase satisfy CheckPixelEnd.
    bool r0Written_ = false;
    int vertexSlots_ = 0;
};

void Assembler::Error(int line, const char* format, ...) {
    // The count still rises past the limit so that Failed and Run's early stop see it; only the
    // message is dropped.
    if (++errorCount_ > kMaxErrors) return;
    char text[256];
    va_list args;
    va_start(args, format);
    // vsnprintf truncates a message longer than the 256-byte buffer rather than overflowing it.
    vsnprintf(text, sizeof text, format, args);
    va_end(args);
    if (line > 0) errors_ += "line " + std::to_string(line) + ": ";
    errors_ += text;
    errors_ += '\n';
}

void Assembler::Run(std::string_view text) {
    // Lines end at LF, CR LF or a lone CR.
    int line = 1;
    size_t start = 0;
    // Running to i == size treats the end of the text as one more line end, so a last line without
    // a newline is still read.
    for (size_t i = 0; i <= text.size(); ++i) {
        if (i < text.size() && text[i] != '\n' && text[i] != '\r') continue;
        ReadLine(line, text.substr(start, i - start));
        if (i + 1 < text.size() && text[i] == '\r' && text[i + 1] == '\n') ++i;
        start = i + 1;
        ++line;
        if (errorCount_ > kMaxErrors) break;
    }
    // Reached for empty or comment-only text; after a bad first statement ReadLine has already
    // pushed the count past zero, so no second message is added.
    if (version_ == 0) {
        if (errorCount_ == 0)
            Error(0, "the text holds no shader: it must start with a version (vs.1.0, vs.1.1, "
                     "ps.1.0 to ps.1.4)");
        return;
    }
    // The whole list is scanned before any check, because first-phase checks such as
    // CheckPs14TextureSource need to know whether a phase follows.
    for (const Statement& st : statements_)
        if (st.instruction->opcode == D3DSIO_PHASE) hasPhase_ = true;
    phase_ = hasPhase_ ? 1 : 2;
    for (size_t i = 0; i < statements_.size(); ++i) {
        const Statement& st = statements_[i];
        if (vertex_)
            CheckVertex(st);
        else
            CheckPixel(st, i);
    }
    if (!vertex_) CheckPixelEnd(statements_.empty() ? 1 : statements_.back().line);
    // vertexSlots_ can only pass the limit if there are statements, so back() has an element here.
    if (vertex_ && validate_ && vertexSlots_ > kMaxVertexSlots)
        Error(statements_.back().line, "the shader takes %d instruction slots; at most %d fit",
              vertexSlots_, kMaxVertexSlots);
    // Any error in either pass leaves code_ empty, and D3DXAssembleShader then hands out no code.
    if (Failed()) return;
    // The stream is the version token, one encoded instruction per statement, and the end token.
    code_.push_back(version_);
    for (const Statement& st : statements_) Encode(st);
    code_.push_back(D3DSIO_END);
    CheckDeviceTakes();
}

// The code must be what a device of the shader's version takes: the checks above apply the
// device's rules as they go, and this reads the code as the device will, so that a shader that
// assembles never fails only when it is created.
void Assembler::CheckDeviceTakes() {
    ZdDecodedShader decoded;
    ZdShaderProblem problem;
    // Every statement, def included, encodes exactly one instruction, so the decoder's instruction
    // index names the statement with the same index.
    if (ZdDecodeShader(code_.data(), vertex_, version_, &decoded, &problem)) return;
    const int line = problem.instruction < statements_.size()
                         ? statements_[problem.instruction].line
                         : (statements_.empty() ? 1 : statements_.back().line);
    const char* name = problem.instruction < statements_.size()
                           ? statements_[problem.instruction].instruction->name
                           : "the shader";
    Error(line, "a device would refuse \"%s\": it %s", name, problem.reason);
    // Clearing both vectors and raising the error count makes the caller treat the shader as
    // failed and return no code.
    code_.clear();
    constants_.clear();
}

void Assembler::ReadLine(int line, std::string_view text) {
    // The comment starts at whichever of ';' and "//" comes first: in "mov r0, v0 // a ; b" the
    // cut is at "//".
    size_t cut = text.find(';');
    size_t slashes = text.find("//");
    if (slashes < cut) cut = slashes;
    if (cut != std::string_view::npos) text = text.substr(0, cut);
    text = Trim(text);
    if (text.empty()) return;
    Statement st;
    st.line = line;
    // The '+' is taken off before the word is read, so "+ mov" and "+mov" both give the mnemonic
    // "mov" with co-issue set.
    if (text.front() == '+') {
        st.coissue = true;
        text = Trim(text.substr(1));
    }
    size_t n = 0;
    // Letters, digits, '_' and '.' form the word, so "ps.1.4", "mul_x2_sat" and "texm3x2pad" each
    // stay whole and the rest of the line is the operand list.
    while (n < text.size() && (isalnum((unsigned char)text[n]) || text[n] == '_' || text[n] == '.'))
        ++n;
    std::string_view word = text.substr(0, n);
    std::string_view rest = Trim(text.substr(n));
    if (word.empty()) {
        Error(line, "expected an instruction, found \"%.*s\"", (int)text.size(), text.data());
        return;
    }
    // Every line's word is tried as a version, which is how a second version statement is caught
    // below.
    DWORD version = ParseVersion(Lower(word));
    if (version_ == 0) {
        if (version == 0 || st.coissue) {
            Error(line,
                  "the shader must start with a version (vs.1.0, vs.1.1, ps.1.0 to ps.1.4), "
                  "not \"%.*s\"",
                  (int)word.size(), word.data());
            // Without a version the operand rules are unknown, so pushing the count past the limit
            // makes Run stop and Failed report true.
            errorCount_ = kMaxErrors + 1; // nothing after this can be read
            return;
        }
        if (version == ~0u) {
            Error(line, "version \"%.*s\" is not supported (vs.1.0, vs.1.1, ps.1.0 to ps.1.4)",
                  (int)word.size(), word.data());
            errorCount_ = kMaxErrors + 1;
            return;
        }
        // Trailing text is reported, but the version is still taken so the rest of the shader can
        // be checked.
        if (!rest.empty())
            Error(line, "unexpected \"%.*s\" after the version", (int)rest.size(), rest.data());
        version_ = version;
        versionBit_ = ZdShaderVersionBit(version);
        vertex_ = ZdIsVertexShaderVersion(version);
        return;
    }
    if (version != 0) {
        Error(line, "a second version statement");
        return;
    }
    // A statement that fails to read is not kept, so the second pass only sees complete
    // statements, while the error it left still blocks encoding.
    if (ReadInstruction(st, word, rest)) statements_.push_back(st);
}

bool Assembler::ReadInstruction(Statement& st, std::string_view word, std::string_view rest) {
    const int line = st.line;
    st.mnemonic = std::string(word);
    std::string lower = Lower(word);
    // The mnemonic splits at its first '_': "mul_x2_sat" gives the base "mul" and the modifiers
    // "x2" and "sat".
    size_t underscore = lower.find('_');
    std::string base = lower.substr(0, underscore);
    st.instruction = ZdFindShaderInstruction(base.c_str(), versionBit_);
    if (!st.instruction) {
        // A second lookup with 0 as the version bit decides between the message for a mnemonic of
        // another version and the one for an unknown mnemonic.
        if (ZdFindShaderInstruction(base.c_str(), 0))
            Error(line, "\"%s\" does not exist in %s", base.c_str(), VersionName(version_));
        else
            Error(line, "unknown instruction \"%s\"", base.c_str());
        return false;
    }
    const ZdShaderInstruction& in = *st.instruction;
    // Instruction modifiers: _x2, _x4, _x8, _d2, _d4, _d8, _sat.
    bool ok = true;
    bool shifted = false;
    while (underscore != std::string::npos) {
        size_t next = lower.find('_', underscore + 1);
        std::string mod = lower.substr(
            underscore + 1, next == std::string::npos ? std::string::npos : next - underscore - 1);
        underscore = next;
        static const struct {
            const char* name;
            int shift;
            bool ps14;
        } kShifts[] = {{"x2", 1, false},  {"x4", 2, false}, {"x8", 3, true},
                       {"d2", -1, false}, {"d4", -2, true}, {"d8", -3, true}};
        if (vertex_) {
            Error(line, "instruction modifiers such as \"_%s\" do not exist in vertex shaders",
                  mod.c_str());
            return false;
        }
        if (in.kind != ZD_SHADER_ARITH) {
            Error(line, "\"%s\" takes no instruction modifier", in.name);
            return false;
        }
        // _sat only sets a flag, so it may stand before or after a scaling modifier.
        if (mod == "sat") {
            st.saturate = true;
            continue;
        }
        bool found = false;
        for (const auto& s : kShifts) {
            if (mod != s.name) continue;
            found = true;
            // These errors set ok instead of returning so the remaining modifiers are still read
            // and their errors reported; an unknown modifier ends the reading at once.
            if (s.ps14 && versionBit_ != ZD_PS_14) {
                Error(line, "the modifier \"_%s\" does not exist in %s", mod.c_str(),
                      VersionName(version_));
                ok = false;
            } else if (shifted) {
                Error(line, "more than one scaling modifier on \"%s\"", in.name);
                ok = false;
            }
            shifted = true;
            // A later scaling modifier overwrites the earlier value, but the pair has already been
            // reported.
            st.shift = s.shift;
        }
        if (!found) {
            Error(line, "unknown instruction modifier \"_%s\"", mod.c_str());
            return false;
        }
    }
    if (!ok) return false;
    // Operands.
    std::vector<std::string> operands;
    // Operands split at every comma, so a trailing comma gives an empty last operand: "mov r0,"
    // yields two operands, passes the count and fails as "operand 2 is missing".
    if (!rest.empty()) {
        size_t start = 0;
        for (size_t i = 0; i <= rest.size(); ++i) {
            if (i < rest.size() && rest[i] != ',') continue;
            operands.emplace_back(Trim(rest.substr(start, i - start)));
            start = i + 1;
        }
    }
    // def takes its register and four values; otherwise one operand for a destination plus one per
    // source, so "mad r0, r1, r2, r3" expects 4.
    const int expected = in.kind == ZD_SHADER_DEF ? 5 : (in.dest ? 1 : 0) + in.sources;
    if ((int)operands.size() != expected) {
        Error(line, "\"%s\" takes %d operand%s, not %d", in.name, expected,
              expected == 1 ? "" : "s", (int)operands.size());
        return false;
    }
    for (size_t i = 0; i < operands.size(); ++i) {
        if (operands[i].empty()) {
            Error(line, "operand %d of \"%s\" is missing", (int)i + 1, in.name);
            return false;
        }
        st.operands[i] = operands[i];
    }
    if (in.kind == ZD_SHADER_DEF) {
        if (!ReadDest(st, operands[0], st.dest)) return false;
        // Only a full, directly numbered constant register is accepted, so "c0.xy" or "c[a0.x]" is
        // refused.
        if (st.dest.reg.type != D3DSPR_CONST || st.dest.reg.relative || st.dest.mask != 0xF) {
            Error(line, "\"def\" defines a constant register such as c0, not \"%s\"",
                  operands[0].c_str());
            return false;
        }
        for (int k = 0; k < 4; ++k) {
            std::string v = Lower(operands[k + 1]);
            // A trailing 'f' and a leading '+' are dropped because from_chars accepts neither:
            // "+1.5f" is read as 1.5.
            if (!v.empty() && (v.back() == 'f')) v.pop_back();
            const char* begin = v.c_str();
            if (*begin == '+') ++begin;
            const char* end = v.c_str() + v.size();
            auto [ptr, ec] = std::from_chars(begin, end, st.values[k]);
            // The whole text must be consumed, and an operand that was only "f" or "+" leaves
            // begin equal to end, which is refused too.
            if (ec != std::errc() || ptr != end || begin == end) {
                Error(line, "\"%s\" is not a number", operands[k + 1].c_str());
                return false;
            }
            // Denormals are written as zero: one of them has the bits of the end word, which
            // would end the code where the device reads it.
            if (std::fpclassify(st.values[k]) == FP_SUBNORMAL)
                st.values[k] = std::copysign(0.0f, st.values[k]);
        }
        return true;
    }
    int next = 0;
    // next walks the operands in order: the destination first when there is one, then each source.
    if (in.dest && !ReadDest(st, operands[next++], st.dest)) return false;
    for (int s = 0; s < in.sources; ++s)
        if (!ReadSource(st, operands[next++], st.sources[s])) return false;
    return true;
}

bool Assembler::ReadRegister(const std::string& text, size_t& i, Register& reg, int line,
                             const std::string& operand) {
    size_t start = i;
    while (i < text.size() && isalpha((unsigned char)text[i])) ++i;
    std::string name = text.substr(start, i - start);
    int fixed = -1;
    for (const RegisterName& r : kRegisterNames) {
        if (name != r.name || (vertex_ ? !r.vertex : !r.pixel)) continue;
        reg.type = r.type;
        fixed = r.fixed;
        break;
    }
    if (reg.type < 0) {
        Error(line, "unknown register in \"%s\"", operand.c_str());
        return false;
    }
    if (fixed >= 0) {
        reg.number = fixed;
        return true;
    }
    if (i < text.size() && text[i] == '[') {
        size_t close = text.find(']', i);
        if (close == std::string::npos) {
            Error(line, "missing ']' in \"%s\"", operand.c_str());
            return false;
        }
        std::string inside = text.substr(i + 1, close - i - 1);
        i = close + 1;
        bool number = false;
        size_t pos = 0;
        // The inside is split at each '+'; when no '+' is left pos jumps past the end to stop the
        // loop. "c[a0.x+3]" and "c[3+a0.x]" both give a relative c3, while "c[]" or "c[a0.x+]"
        // leave an empty term and fail.
        while (pos <= inside.size()) {
            size_t plus = inside.find('+', pos);
            std::string term = inside.substr(pos, plus == std::string::npos ? plus : plus - pos);
            pos = plus == std::string::npos ? inside.size() + 1 : plus + 1;
            if (term == "a0.x" && !reg.relative && vertex_ && reg.type == D3DSPR_CONST) {
                reg.relative = true;
            } else if (!term.empty() && !number && term.size() <= 4 &&
                       term.find_first_not_of("0123456789") == std::string::npos) {
                reg.number = std::stoi(term);
                number = true;
            } else {
                Error(line, "bad register index in \"%s\" (use c[n], c[a0.x] or c[a0.x + n])",
                      operand.c_str());
                return false;
            }
        }
        // The type is tested only after the index is read, so "r[1]" reads its index and then
        // fails here.
        if (reg.type != D3DSPR_CONST) {
            Error(line, "only constant registers take an index in brackets: \"%s\"",
                  operand.c_str());
            return false;
        }
        return true;
    }
    size_t digits = i;
    while (i < text.size() && isdigit((unsigned char)text[i])) ++i;
    // The same four-digit bound as inside brackets keeps stoi in range; "r" alone or "r12345" is
    // refused.
    if (i == digits || i - digits > 4) {
        Error(line, "missing register number in \"%s\"", operand.c_str());
        return false;
    }
    reg.number = std::stoi(text.substr(digits, i - digits));
    return true;
}

bool Assembler::CheckRegister(int line, const std::string& operand, const Register& reg) {
    ZdShaderRegisterFile file = ZdShaderRegisters(versionBit_, reg.type);
    // Numbers are read from digits only, so just the upper bound needs checking.
    if (reg.number >= file.count) {
        Error(line, "register \"%s\" does not exist in %s", operand.c_str(), VersionName(version_));
        return false;
    }
    return true;
}

// Component letters: xyzw or rgba; -1 for anything else.
int Component(char ch) {
    switch (ch) {
    case 'x':
    case 'r':
        return 0;
    case 'y':
    case 'g':
        return 1;
    case 'z':
    case 'b':
        return 2;
    case 'w':
    case 'a':
        return 3;
    default:
        return -1;
    }
}

bool Assembler::ReadDest(Statement& st, const std::string& operand, Dest& dest) {
    std::string text = Lower(operand);
    size_t i = 0;
    if (!ReadRegister(text, i, dest.reg, st.line, operand)) return false;
    // Mask letters must come in strictly rising order: ".xw" gives mask 9, while ".wx", ".xx" and
    // ".q" fail, since an unknown letter is -1 and -1 is not above the starting -1.
    if (i < text.size() && text[i] == '.') {
        dest.mask = 0;
        int last = -1;
        for (++i; i < text.size() && isalpha((unsigned char)text[i]); ++i) {
            int c = Component(text[i]);
            if (c <= last) {
                Error(st.line, "bad write mask in \"%s\" (components in the order x, y, z, w)",
                      operand.c_str());
                return false;
            }
            dest.mask |= 1u << c;
            last = c;
        }
        // Only "r0." with nothing after the dot leaves an empty mask.
        if (dest.mask == 0) {
            Error(st.line, "empty write mask in \"%s\"", operand.c_str());
            return false;
        }
    }
    // Whitespace is already gone, so anything left is a stray character, as in "r0.xy1".
    if (i != text.size()) {
        Error(st.line, "unexpected \"%s\" in \"%s\"", text.substr(i).c_str(), operand.c_str());
        return false;
    }
    if (dest.reg.relative) {
        Error(st.line, "a destination cannot be addressed through a0: \"%s\"", operand.c_str());
        return false;
    }
    return CheckRegister(st.line, operand, dest.reg);
}

bool Assembler::ReadSource(Statement& st, const std::string& operand, Source& source) {
    std::string text = Lower(operand);
    size_t i = 0;
    bool negate = false, complement = false;
    // "1-" is recognised only in pixel shaders; in a vertex shader it is left in the text, no
    // register name matches, and the operand is refused.
    if (text.compare(0, 2, "1-") == 0 && !vertex_) {
        complement = true;
        i = 2;
    } else if (!text.empty() && text[0] == '-') {
        negate = true;
        i = 1;
    }
    if (!ReadRegister(text, i, source.reg, st.line, operand)) return false;
    std::string modifier;
    bool swizzled = false;
    // One modifier and one swizzle are read, in either order: "t0_bx2.xyz" and "t0.xyz_bx2" give
    // the same source.
    while (i < text.size()) {
        if (text[i] == '_' && modifier.empty()) {
            size_t start = ++i;
            while (i < text.size() && isalnum((unsigned char)text[i])) ++i;
            modifier = text.substr(start, i - start);
            // A '_' with nothing after it stops the loop, and the leftover text is then reported
            // as unexpected.
            if (modifier.empty()) break;
        } else if (text[i] == '.' && !swizzled) {
            swizzled = true;
            int n = 0;
            // The loop runs to a fifth letter so that a fifth one is reported as a bad swizzle
            // rather than left over.
            for (++i; i < text.size() && isalpha((unsigned char)text[i]) && n < 5; ++i, ++n) {
                int c = Component(text[i]);
                if (c < 0 || n == 4) {
                    Error(st.line, "bad swizzle in \"%s\"", operand.c_str());
                    return false;
                }
                source.swizzle[n] = (BYTE)c;
            }
            if (n == 0) {
                Error(st.line, "empty swizzle in \"%s\"", operand.c_str());
                return false;
            }
            // A short swizzle repeats its last component: ".xy" becomes x, y, y, y and ".w"
            // becomes w, w, w, w.
            for (int k = n; k < 4; ++k) source.swizzle[k] = source.swizzle[n - 1];
        } else {
            break;
        }
    }
    if (i != text.size()) {
        Error(st.line, "unexpected \"%s\" in \"%s\"", text.substr(i).c_str(), operand.c_str());
        return false;
    }
    // A leading '-' folds into the modifier code, so "-r0_bias" becomes D3DSPSM_BIASNEG; _dz and
    // _dw have no negated form and fall through to the unknown-modifier error.
    int mod = negate ? D3DSPSM_NEG : D3DSPSM_NONE;
    if (!modifier.empty()) {
        if (vertex_) {
            Error(st.line, "source modifiers such as \"_%s\" do not exist in vertex shaders",
                  modifier.c_str());
            return false;
        }
        if (complement) {
            Error(st.line, "\"1-\" cannot be combined with \"_%s\"", modifier.c_str());
            return false;
        }
        if (modifier == "bias")
            mod = negate ? D3DSPSM_BIASNEG : D3DSPSM_BIAS;
        else if (modifier == "bx2")
            mod = negate ? D3DSPSM_SIGNNEG : D3DSPSM_SIGN;
        else if (modifier == "x2")
            mod = negate ? D3DSPSM_X2NEG : D3DSPSM_X2;
        else if ((modifier == "dz" || modifier == "db") && !negate)
            mod = D3DSPSM_DZ;
        else if ((modifier == "dw" || modifier == "da") && !negate)
            mod = D3DSPSM_DW;
        else {
            Error(st.line, "unknown source modifier \"_%s\"", modifier.c_str());
            return false;
        }
    } else if (complement) {
        mod = D3DSPSM_COMP;
    }
    source.modifier = mod;
    // For c[a0.x + n] only the base n is bounded here; the address register's value is not known
    // when assembling.
    if (source.reg.relative) {
        ZdShaderRegisterFile file = ZdShaderRegisters(versionBit_, source.reg.type);
        if (source.reg.number >= file.count) {
            Error(st.line, "register \"%s\" does not exist in %s", operand.c_str(),
                  VersionName(version_));
            return false;
        }
        return true;
    }
    return CheckRegister(st.line, operand, source.reg);
}

const char* kNoRead = "register \"%s\" cannot be read";
const char* kNoWrite = "register \"%s\" cannot be written";

// Every statement adds its slot count, def included, before any rule is checked.
void Assembler::CheckVertex(const Statement& st) {
    const ZdShaderInstruction& in = *st.instruction;
    const int line = st.line;
    vertexSlots_ += in.slots;
    if (st.coissue) Error(line, "'+' (co-issue) exists only in pixel shaders");
    if (in.kind == ZD_SHADER_DEF) return;
    if (in.dest) {
        const Register& d = st.dest.reg;
        if (!ZdShaderRegisters(versionBit_, d.type).writable)
            Error(line, kNoWrite, st.operands[0].c_str());
        // a0 is written only through "mov a0.x", mask 1.
        if (d.type == D3DSPR_ADDR && (in.opcode != D3DSIO_MOV || st.dest.mask != 1))
            Error(line, "a0 is written only as a0.x by \"mov\"");
    }
    int constant = -1, input = -1;
    bool constantRelative = false;
    for (int s = 0; s < in.sources; ++s) {
        const Register& r = st.sources[s].reg;
        const std::string& text = st.operands[(in.dest ? 1 : 0) + s];
        if (!ZdShaderRegisters(versionBit_, r.type).readable) {
            Error(line, kNoRead, text.c_str());
            // An unreadable source is skipped so the one-constant and one-input rules do not also
            // report it.
            continue;
        }
        if (r.type == D3DSPR_CONST) {
            // Reading the same constant twice is accepted, but a direct and a relative read of one
            // number count as two: "add r0, c1, c[a0.x+1]" is refused.
            if (constant >= 0 && (constant != r.number || constantRelative != r.relative))
                Error(line, "an instruction reads only one constant register");
            constant = r.number;
            constantRelative = r.relative;
        }
        if (r.type == D3DSPR_INPUT) {
            if (input >= 0 && input != r.number)
                Error(line, "an instruction reads only one input register");
            input = r.number;
        }
    }
}

// The register of an operand as the device's rules see it.
ZdShaderDest DeviceDest(const Statement& st) {
    ZdShaderDest d = {};
    d.type = (BYTE)st.dest.reg.type;
    d.number = (WORD)st.dest.reg.number;
    d.mask = (BYTE)st.dest.mask;
    d.saturate = st.saturate;
    d.shift = (signed char)st.shift;
    return d;
}

ZdShaderSource DeviceSource(const Source& src) {
    ZdShaderSource s = {};
    s.type = (BYTE)src.reg.type;
    s.number = (WORD)src.reg.number;
    s.relative = src.reg.relative;
    memcpy(s.swizzle, src.swizzle, sizeof s.swizzle);
    s.modifier = (BYTE)src.modifier;
    return s;
}

// Rules run in this order: co-issue pairing, counts, destination, sources, single-instruction
// rules, then matrix sequences when validating.
void Assembler::CheckPixel(const Statement& st, size_t index) {
    const ZdShaderInstruction& in = *st.instruction;
    const Statement* previous = index > 0 ? &statements_[index - 1] : nullptr;
    if (st.coissue) CheckPixelCoissue(st, previous);
    if (in.kind == ZD_SHADER_DEF) return;
    if (in.kind == ZD_SHADER_PHASE) {
        // phase_ is only 1 before the first phase statement of a shader that has one, so any later
        // phase statement finds 2.
        if (phase_ == 2) Error(st.line, "a second \"phase\"");
        phase_ = 2;
        arithSeen_ = false;
        texCount_ = arithCount_ = 0;
        r0Written_ = false;
        return;
    }
    CheckPixelCounts(st);
    if (in.dest) CheckPixelDest(st);
    CheckPixelSources(st);
    CheckPixelInstruction(st);
    if (validate_) CheckTextureMatrices(st, index);
}

// Co-issue: the instruction runs with the one before it, one on colour and one on alpha.
void Assembler::CheckPixelCoissue(const Statement& st, const Statement* previous) {
    const ZdShaderInstruction& in = *st.instruction;
    // previous is dereferenced only after ZdShaderCoissueProblem, which is told whether a previous
    // statement exists, has returned no rule.
    if (const char* rule = ZdShaderCoissueProblem(in, versionBit_, previous == nullptr)) {
        Error(st.line, "\"%s\" %s", in.name, rule);
        return;
    }
    if (previous->coissue || previous->instruction->kind != ZD_SHADER_ARITH)
        Error(st.line, "'+' pairs an arithmetic instruction with the arithmetic one before it");
    else if (validate_ && !((st.dest.mask == 8 && previous->dest.mask == 7) ||
                            (st.dest.mask == 7 && previous->dest.mask == 8)))
        Error(st.line, "co-issued instructions write .rgb and .a, one each");
}

// Texture instructions before arithmetic ones, and how many of each fit (in each phase).
void Assembler::CheckPixelCounts(const Statement& st) {
    const ZdShaderInstruction& in = *st.instruction;
    const bool ps14 = versionBit_ == ZD_PS_14;
    if (in.kind == ZD_SHADER_TEX) {
        if (validate_ && arithSeen_)
            Error(st.line, "texture instructions come before arithmetic ones%s",
                  ps14 ? " in each phase" : "");
        ++texCount_;
        // The error fires when the count first goes past the limit (5 before ps.1.4, 7 in ps.1.4),
        // so it is reported once however many follow.
        if (validate_ && texCount_ == (ps14 ? 7 : 5))
            Error(st.line, "too many texture instructions (at most %d%s)", ps14 ? 6 : 4,
                  ps14 ? " per phase" : "");
    } else if (!st.coissue) {
        arithSeen_ = true;
        ++arithCount_;
        if (validate_ && arithCount_ == 9)
            Error(st.line, "too many arithmetic instructions (at most 8%s)",
                  ps14 ? " per phase" : "");
    }
}

// The destination: the device's rules first, then the masks the version allows.
void Assembler::CheckPixelDest(const Statement& st) {
    const ZdShaderInstruction& in = *st.instruction;
    const bool ps14 = versionBit_ == ZD_PS_14;
    const Dest& dest = st.dest;
    const std::string& destText = st.operands[0];
    if (const char* rule = ZdShaderDestProblem(in, versionBit_, DeviceDest(st)))
        Error(st.line, "\"%s\" %s: \"%s\"", in.name, rule, destText.c_str());
    DWORD m = dest.mask;
    bool maskOk;
    // Texture instructions write all four components, except ps.1.4 texcrd, which may write .rgb
    // or .rg; bem writes .rg; arithmetic before ps.1.4 writes all, .rgb or .a, and ps.1.4 takes
    // any mask.
    if (in.kind == ZD_SHADER_TEX)
        maskOk = m == 0xF || (in.opcode == D3DSIO_TEXCOORD && ps14 && (m == 7 || m == 3));
    else if (in.opcode == D3DSIO_BEM)
        maskOk = m == 3;
    else
        maskOk = ps14 || m == 0xF || m == 7 || m == 8;
    if (!maskOk) Error(st.line, "write mask of \"%s\" not allowed here", destText.c_str());
    if (in.opcode == D3DSIO_TEXDEPTH && !(dest.reg.type == D3DSPR_TEMP && dest.reg.number == 5))
        Error(st.line, "\"texdepth\" writes r5");
    // texkill does not count as a write of r0.
    if (dest.reg.type == D3DSPR_TEMP && dest.reg.number == 0 && in.opcode != D3DSIO_TEXKILL)
        r0Written_ = true;
    // Before ps.1.4 arithmetic writes to texture registers count too; in ps.1.4 only texture
    // instructions mark them.
    if (dest.reg.type == D3DSPR_TEXTURE && dest.reg.number < 8 &&
        (in.kind == ZD_SHADER_TEX || (!ps14 && in.kind == ZD_SHADER_ARITH)))
        textureWritten_[dest.reg.number] = true;
}

// The sources: the device's rules first, then the swizzles, modifiers and registers the
// version allows where each stands.
void Assembler::CheckPixelSources(const Statement& st) {
    const ZdShaderInstruction& in = *st.instruction;
    int constants[3], constantCount = 0;
    for (int s = 0; s < in.sources; ++s) {
        const Source& src = st.sources[s];
        const Register& r = src.reg;
        const std::string& text = st.operands[(in.dest ? 1 : 0) + s];
        // A source refused by the device's rules skips the version checks below so it is reported
        // once.
        if (const char* rule = ZdShaderSourceProblem(in, s, versionBit_, DeviceSource(src))) {
            Error(st.line, "\"%s\" %s: \"%s\"", in.name, rule, text.c_str());
            continue;
        }
        if (r.type == D3DSPR_CONST) {
            bool seen = false;
            // Distinct constant numbers are collected; three sources can name at most three, which
            // fits the array.
            for (int k = 0; k < constantCount; ++k) seen = seen || constants[k] == r.number;
            if (!seen) constants[constantCount++] = r.number;
        }
        if (versionBit_ == ZD_PS_14 && in.kind == ZD_SHADER_TEX)
            CheckPs14TextureSource(st, src);
        else
            CheckPixelSource(st, s, text);
    }
    if (constantCount > 2) Error(st.line, "an instruction reads at most two constant registers");
}

// The source of texld or texcrd in ps.1.4: .xyz or .xyw, _dz or _dw to go with them, and a
// temporary register only for texld in the second phase.
void Assembler::CheckPs14TextureSource(const Statement& st, const Source& src) {
    const ZdShaderInstruction& in = *st.instruction;
    const int line = st.line;
    const int mod = src.modifier;
    // Only the first three components are compared, so .xyzw counts as .xyz.
    bool xyz = src.swizzle[0] == 0 && src.swizzle[1] == 1 && src.swizzle[2] == 2;
    bool xyw = src.swizzle[0] == 0 && src.swizzle[1] == 1 && src.swizzle[2] == 3;
    if (mod != D3DSPSM_NONE && mod != D3DSPSM_DZ && mod != D3DSPSM_DW)
        Error(line, "\"%s\" takes only _dz or _dw on its source", in.name);
    if (!xyz && !xyw) Error(line, "\"%s\" takes .xyz or .xyw on its source", in.name);
    // _dw is also accepted with the full .xyzw swizzle, whose first three components do not match
    // .xyw.
    if ((mod == D3DSPSM_DZ && !xyz) || (mod == D3DSPSM_DW && !xyw && !IsIdentity(src.swizzle)))
        Error(line, "_dz goes with .xyz and _dw with .xyw");
    // A temporary source is allowed only for texld in the second phase of a shader that has a
    // phase statement.
    if (src.reg.type == D3DSPR_TEMP && (in.opcode != D3DSIO_TEX || phase_ == 1 || !hasPhase_))
        Error(line, "\"%s\" reads a temporary register only in the second phase", in.name);
}

// Any other source: the modifiers and registers of the version, the rules of texture
// instructions or the swizzles of arithmetic ones, and (before ps.1.4) no texture register
// read before an instruction writes it.
void Assembler::CheckPixelSource(const Statement& st, int s, const std::string& text) {
    const ZdShaderInstruction& in = *st.instruction;
    const int line = st.line;
    const bool ps14 = versionBit_ == ZD_PS_14;
    const Source& src = st.sources[s];
    const Register& r = src.reg;
    const int mod = src.modifier;
    if ((mod == D3DSPSM_X2 || mod == D3DSPSM_X2NEG) && !ps14)
        Error(line, "the source modifier _x2 does not exist in %s", VersionName(version_));
    if (ps14 && r.type == D3DSPR_TEXTURE)
        Error(line, "texture registers are read only by texld and texcrd in ps.1.4");
    if (ps14 && r.type == D3DSPR_INPUT && phase_ == 1)
        Error(line, "colour registers are read only in the second phase");
    if (in.kind == ZD_SHADER_TEX) {
        CheckTextureSource(st, s);
    } else {
        // Arithmetic sources take the full swizzle, .a or .b, and in ps.1.4 also .r or .g.
        bool swizzleOk = IsIdentity(src.swizzle) || IsReplicate(src.swizzle, 3) ||
                         IsReplicate(src.swizzle, 2) ||
                         (ps14 && (IsReplicate(src.swizzle, 0) || IsReplicate(src.swizzle, 1)));
        if (!swizzleOk)
            Error(line, "swizzle of \"%s\" not allowed in %s", text.c_str(), VersionName(version_));
    }
    // textureWritten_ holds the writes recorded so far in the pass, so reading t1 before any
    // instruction writes t1 is refused when validating.
    if (!ps14 && r.type == D3DSPR_TEXTURE && r.number < 8 && !textureWritten_[r.number] &&
        validate_)
        Error(line, "\"%s\" is read before a texture instruction writes it", text.c_str());
}

// A source of a ps.1.0-1.3 texture instruction: an earlier texture register (or a constant, the
// eye vector of texm3x3spec), no swizzle, and no modifier but _bx2.
void Assembler::CheckTextureSource(const Statement& st, int s) {
    const ZdShaderInstruction& in = *st.instruction;
    const int line = st.line;
    const Source& src = st.sources[s];
    const int mod = src.modifier;
    const bool eye = in.opcode == D3DSIO_TEXM3x3SPEC && s == 1;
    // The source register must be below the destination: "texbem t1, t0" passes, "texbem t1, t1"
    // does not. The eye vector of texm3x3spec is exempt and takes no modifier at all.
    if (!eye && validate_ && src.reg.number >= st.dest.reg.number)
        Error(line, "\"%s\" reads a texture register below its destination", in.name);
    if (mod != D3DSPSM_NONE && (eye || mod != D3DSPSM_SIGN))
        Error(line, "\"%s\" takes no source modifier but _bx2", in.name);
    if (!IsIdentity(src.swizzle)) Error(line, "\"%s\" takes no swizzle", in.name);
}

// Rules of single instructions.
void Assembler::CheckPixelInstruction(const Statement& st) {
    const ZdShaderInstruction& in = *st.instruction;
    if (in.opcode == D3DSIO_CND && versionBit_ != ZD_PS_14) {
        const Source& s0 = st.sources[0];
        // Before ps.1.4 the condition must be exactly r0.a with no modifier.
        if (s0.reg.type != D3DSPR_TEMP || s0.reg.number != 0 || !IsReplicate(s0.swizzle, 3) ||
            s0.modifier != D3DSPSM_NONE)
            Error(st.line, "the first source of \"cnd\" is r0.a in %s", VersionName(version_));
    }
    // In a shader without a phase statement phase_ is 2, so bem is refused there as well.
    if (in.opcode == D3DSIO_BEM && (phase_ != 1))
        Error(st.line, "\"bem\" exists only in the first phase");
}

// Matrix texture instructions come in fixed sequences.
void Assembler::CheckTextureMatrices(const Statement& st, size_t index) {
    const ZdShaderInstruction& in = *st.instruction;
    const int line = st.line;
    const Statement* previous = index > 0 ? &statements_[index - 1] : nullptr;
    const WORD op = in.opcode;
    const WORD prevOp = previous ? previous->instruction->opcode : 0;
    // The previous instruction is `expected` on the texture register below, from the same source.
    auto follows = [&](WORD expected) {
        // Holds when the previous statement has the expected opcode, its destination is the
        // register just below, and both read the same first source: "texm3x2pad t1, t0" then
        // "texm3x2tex t2, t0".
        return previous && prevOp == expected &&
               previous->dest.reg.number + 1 == st.dest.reg.number &&
               previous->sources[0].reg.number == st.sources[0].reg.number;
    };
    const WORD nextOp =
        index + 1 < statements_.size() ? statements_[index + 1].instruction->opcode : 0;
    const bool prevPad = prevOp == D3DSIO_TEXM3x3PAD;
    // A pad directly after a pad is taken as the second of its pair.
    const bool secondPad = op == D3DSIO_TEXM3x3PAD && prevPad;
    if (op == D3DSIO_TEXM3x2TEX || op == D3DSIO_TEXM3x2DEPTH) {
        if (!follows(D3DSIO_TEXM3x2PAD))
            Error(line, "\"%s\" follows \"texm3x2pad\" on the texture register before it", in.name);
    } else if (op == D3DSIO_TEXM3x3TEX || op == D3DSIO_TEXM3x3SPEC || op == D3DSIO_TEXM3x3VSPEC ||
               op == D3DSIO_TEXM3x3) {
        // The statement two back must be the first pad, so a texm3x3 instruction needs both pads
        // right before it.
        const Statement* first = index > 1 ? &statements_[index - 2] : nullptr;
        if (!follows(D3DSIO_TEXM3x3PAD) || !first ||
            first->instruction->opcode != D3DSIO_TEXM3x3PAD)
            Error(line, "\"%s\" follows two \"texm3x3pad\" on the texture registers before it",
                  in.name);
    } else if (secondPad && !follows(D3DSIO_TEXM3x3PAD)) {
        Error(line, "the second \"texm3x3pad\" works on the next texture register");
    }
    // The next statement is looked at as well, so a pad at the end of the shader or followed by
    // the wrong instruction is reported on the pad's own line.
    if (op == D3DSIO_TEXM3x2PAD && nextOp != D3DSIO_TEXM3x2TEX && nextOp != D3DSIO_TEXM3x2DEPTH)
        Error(line, "\"texm3x2pad\" is followed by \"texm3x2tex\" or \"texm3x2depth\"");
    if (op == D3DSIO_TEXM3x3PAD && !secondPad && nextOp != D3DSIO_TEXM3x3PAD)
        Error(line, "\"texm3x3pad\" comes twice, then a texm3x3 instruction");
    if (secondPad && nextOp != D3DSIO_TEXM3x3TEX && nextOp != D3DSIO_TEXM3x3SPEC &&
        nextOp != D3DSIO_TEXM3x3VSPEC && nextOp != D3DSIO_TEXM3x3)
        Error(line, "two \"texm3x3pad\" are followed by a texm3x3 instruction");
}

void Assembler::CheckPixelEnd(int lastLine) {
    if (validate_ && !r0Written_)
        Error(lastLine, "the shader never writes r0, its result%s",
              hasPhase_ ? " (in the second phase)" : "");
}

DWORD MaskBits(DWORD mask) {
    // The xyzw mask bits move to bits 16 to 19 of the destination token: .xw (9) becomes 0x90000.
    return mask << 16;
}

DWORD SwizzleBits(const BYTE* s) {
    return ZdShaderSwizzle(s[0], s[1], s[2], s[3]);
}

void Assembler::Encode(const Statement& st) {
    const ZdShaderInstruction& in = *st.instruction;
    if (in.kind == ZD_SHADER_DEF) {
        // def is one instruction word with five parameters: the constant register and the four
        // values.
        code_.push_back(ZdShaderInstructionWord(D3DSIO_DEF, 5));
        code_.push_back(ZdShaderDestWord(D3DSPR_CONST, st.dest.reg.number));
        DWORD values[4];
        // memcpy keeps the float bit patterns exactly as read.
        memcpy(values, st.values, sizeof values);
        for (DWORD v : values) code_.push_back(v);
        if (vertex_) {
            // Vertex def values also go into the constants buffer as one constant-memory
            // declaration token, with a count of one in the bits from 25 and the register number
            // in the low bits, followed by the four values.
            constants_.push_back(((DWORD)D3DVSD_TOKEN_CONSTMEM << D3DVSD_TOKENTYPESHIFT) |
                                 (1u << 25) | (DWORD)st.dest.reg.number);
            for (DWORD v : values) constants_.push_back(v);
        }
        return;
    }
    // The parameter count written into the instruction word is one per operand; the co-issue flag
    // travels in the same word.
    int words = (in.dest ? 1 : 0) + in.sources;
    code_.push_back(ZdShaderInstructionWord(in.opcode, words, st.coissue));
    if (in.dest)
        code_.push_back(ZdShaderDestWord(st.dest.reg.type, st.dest.reg.number,
                                         MaskBits(st.dest.mask), st.saturate, st.shift));
    for (int s = 0; s < in.sources; ++s) {
        const Source& src = st.sources[s];
        code_.push_back(ZdShaderSourceWord(src.reg.type, src.reg.number, SwizzleBits(src.swizzle),
                                           src.modifier, src.reg.relative));
    }
}

} // namespace

HRESULT D3DXAssembleShader(LPCVOID pSrcData, UINT SrcDataLen, DWORD Flags,
                           LPD3DXBUFFER* ppConstants, LPD3DXBUFFER* ppCompiledShader,
                           LPD3DXBUFFER* ppCompilationErrors) {
    // The outputs are cleared first so every early return leaves them null.
    if (ppConstants) *ppConstants = nullptr;
    if (ppCompiledShader) *ppCompiledShader = nullptr;
    if (ppCompilationErrors) *ppCompilationErrors = nullptr;
    // A null text with zero length is accepted and read as empty, which then fails with the "holds
    // no shader" message.
    if (!pSrcData && SrcDataLen != 0) return D3DERR_INVALIDCALL;
    const char* text = static_cast<const char*>(pSrcData);
    // strnlen stops at the first zero byte, so a zero inside the text ends it early and the length
    // never runs past SrcDataLen.
    size_t length = text ? strnlen(text, SrcDataLen) : 0;
    Assembler assembler((Flags & D3DXASM_SKIPVALIDATION) == 0);
    assembler.Run(std::string_view(text ? text : "", length));
    if (assembler.Failed()) {
        if (ppCompilationErrors) {
            const std::string& errors = assembler.Errors();
            *ppCompilationErrors = ZdMakeBuffer(errors.c_str(), errors.size() + 1);
        }
        return D3DXERR_INVALIDDATA;
    }
    const std::vector<DWORD>& code = assembler.Code();
    if (ppCompiledShader) {
        *ppCompiledShader = ZdMakeBuffer(code.data(), code.size() * sizeof(DWORD));
        if (!*ppCompiledShader) return E_OUTOFMEMORY;
    }
    if (ppConstants) {
        const std::vector<DWORD>& constants = assembler.Constants();
        *ppConstants = ZdMakeBuffer(constants.data(), constants.size() * sizeof(DWORD));
    }
    return D3D_OK;
}
