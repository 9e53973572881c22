// Stands in for the program as the "vantrello:" handler: appends each
// argument it is started with, one a line, to the file named by
// LINK_CATCHER_OUTPUT.
#include <cstdio>
#include <cstdlib>

int main(int argc, char **argv)
{
    const char *output = std::getenv("LINK_CATCHER_OUTPUT");
    if (!output)
        return 2;
    std::FILE *file = std::fopen(output, "a");
    if (!file)
        return 2;
    for (int i = 1; i < argc; ++i)
        std::fprintf(file, "%s\n", argv[i]);
    return std::fclose(file) == 0 ? 0 : 2;
}
