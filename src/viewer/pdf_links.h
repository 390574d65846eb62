#pragma once
// Links from one place of a PDF file to another, added to a file Qt wrote: Qt 6.4 draws text into a PDF
// but has no way to make a link to a page of the same file. The file gets an incremental update, as PDF
// allows: new link annotations, each page's annotation array written again with them, a new cross-reference
// section and trailer appended; the bytes Qt wrote stay as they are. A file that is not laid out as Qt lays
// its files out (one flat page tree, an annotation array object per page, a plain cross-reference table) is
// left alone.

#include <string>
#include <vector>

namespace lumora::viewer {

struct TPdfLink {
  int Page = 0;  // the page the link sits on, from 0
  // Its box in points from the page's top-left corner.
  double Left = 0, Top = 0, Right = 0, Bottom = 0;
  int TargetPage = 0;    // the page it leads to, from 0
  double TargetTop = 0;  // the place on it, in points from its top
};

// Adds Links to the PDF file at Path. Returns false (the file untouched) when it cannot be read or is not
// laid out as expected, or cannot be written; true with nothing to add.
bool addPdfLinks(const std::string& path, const std::vector<TPdfLink>& links);

}  // namespace lumora::viewer
