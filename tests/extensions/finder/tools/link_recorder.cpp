// Stands in for the application as the handler of "vantrello:" links:
// appends each link it is started with, one per line, to the file named by
// its first argument.
#include <cstdio>

int main(int argc, char **argv)
{
    if (argc < 2)
        return 2;
    FILE *out = std::fopen(argv[1], "a");
    if (!out)
        return 1;
    for (int i = 2; i < argc; ++i)
        std::fprintf(out, "%s\n", argv[i]);
    std::fclose(out);
    return 0;
}
