// unpavlen: joins the records of a cut file again, dropping their line ends.
#include "common/entry.h"
#include "restorer/restore.h"

int main(int argc, char** argv) { return run_program(argc, argv, restorer_tool); }
