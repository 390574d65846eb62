#pragma once
// "lumora-html pdf FILE -o OUT.pdf [--paper a4|letter] [--backgrounds]": the page printed into a PDF file
// as the reader's Print and Save as PDF make it: laid out at the width inside 15 mm margins (A4 unless
// Letter is asked for), cut into pages between lines, with text as text. The page's and its blocks'
// backgrounds are left out unless --backgrounds asks for them, as the print dialog does; tables keep
// theirs. Prints nothing on success.

#include <string>

namespace lumora::viewer {

struct TPdfOptions {
  std::string Output;
  bool Letter = false;
  bool Backgrounds = false;
};

// Needs a QApplication. Returns the process exit status (messages go to standard error).
int writePagePdf(const std::string& path, const std::string& document, const TPdfOptions& options);

}  // namespace lumora::viewer
