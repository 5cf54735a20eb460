// The program's entry point. Start-up grows here step by step as the launcher and the game arrive.
#include <cstdio>

int main(int argc, char** argv)
{
    std::fputs("Quelvar: nothing to start yet.\n", stdout);
    return 0;
}
