// A file of the test's own, for writers that take a FILE *.
#ifndef OWN_FILE_H
#define OWN_FILE_H

#include <cstdio>
#include <string>

// A new file in the test's temporary folder, open for writing and reading,
// its name in `path`; nullptr when none could be made. The name is random
// and the file made new, since tmpfile() and names from an address or a
// counter collide under Wine, where test processes side by side have the
// same addresses. The caller closes it and removes `path`.
std::FILE *ownFile(std::string &path);

// What `file` holds, from its start.
std::string readBack(std::FILE *file);

#endif  // OWN_FILE_H
