// The floor of bench/startup: an empty C++ program, linked statically. What a
// process costs before it does anything of its own.
int main() {}
