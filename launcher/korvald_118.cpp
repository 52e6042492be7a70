// The launcher of build 1.18.
#include "launcher/launcher.h"

int main(int argc, char** argv) { return LauncherMain("GAME.118", argc, argv); }
