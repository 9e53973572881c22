// Linked with one whole library of the program and only what that library
// declares: the link fails when the library needs anything else.
int main()
{
    return 0;
}
