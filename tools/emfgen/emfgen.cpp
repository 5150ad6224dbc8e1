// emfgen: writes an enhanced metafile from a readable page description (see EmfCompiler.h).
#include "tools/emfgen/EmfCompiler.h"

#include "tools/common/OptionTable.h"

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

// Reads a whole page description into memory, compiles it and writes the resulting bytes to the
// named output. The output is opened only after compilation has succeeded, so a faulty description
// leaves an existing file untouched.
int main(int argc, char** argv) {
    std::string output;
    orbtool::OptionTable table(
        "emfgen", "-o OUTPUT.emf DESCRIPTION",
        "Writes the enhanced metafile a page description (UTF-8, one statement a line)\n"
        "describes.");
    table.Value("-o", "OUTPUT.emf", "the metafile to write", &output)
        .Epilogue("Exit status: 0 when the metafile was written; 1 when the description cannot be read or\n"
                  "has an error, or the output cannot be written; 2 for a wrong command line.");
    std::vector<std::string> operands;
    // A value from Parse is an exit status that ends the program at once; otherwise the operands
    // are ready to check.
    if (auto exit = table.Parse(argc, argv, operands))
        return *exit;
    if (output.empty() || operands.size() != 1)
        return table.Misuse("-o OUTPUT.emf and one DESCRIPTION are needed");
    const std::string& description = operands[0];

    std::ifstream in(description, std::ios::binary);
    if (!in)
        return table.Fail(description + ": cannot be read");
    std::stringstream text;
    text << in.rdbuf();
    const emfgen::CompileResult result = emfgen::CompileDescription(text.str());
    // Empty bytes are the compiler's sign of failure, and only then is the error text meaningful.
    if (result.bytes.empty())
        return table.Fail(description + ": " + result.error);
    std::ofstream out(output, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(result.bytes.data()),
              static_cast<std::streamsize>(result.bytes.size()));
    // Closing flushes the buffered bytes, so the test below also catches a write that fails this
    // late.
    out.close();
    if (!out)
        return table.Fail(output + ": cannot be written");
    return orbtool::kExitSuccess;
}
