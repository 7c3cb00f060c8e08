/* The floor of the start-up benchmark: the least a program must do to show the main menu.
 * With a terminal on standard input it takes the same raw mode and alternate screen as
 * orbiconf, then writes the same first frame in one write, waits for one key and puts the
 * terminal back. Nothing else: no signal handlers, no window size, no allocation. */
#include <termios.h>
#include <unistd.h>

static const char kEnterScreen[] = "\x1b[?1049h";
static const char kLeaveScreen[] = "\x1b[2J\x1b[H\x1b[0m\x1b[?1049l";

/* The main menu exactly as orbiconf draws it first. */
static const char kFrame[] =
    "\x1b[2J\x1b[H"
    "\x1b[01;25H\x1b[7m CONFIGURATION DU ORBICLASSE \x1b[0m"
    "\x1b[06;01HMODIFICATIONS:"
    "\x1b[09;05H\x1b[7m S \x1b[0m SIGNATURE des programmes en ROM [OC3.DAT]"
    "\x1b[11;05H\x1b[7m P \x1b[0m CONFIGURATION des imprimantes dans PRINTER.SYS"
    "\x1b[13;05H\x1b[7m L \x1b[0m LIBELLE des programmes de la biblioth\xc3\xa8que [XMENU]"
    "\x1b[17;05H\x1b[7m Q \x1b[0m QUITTER"
    "\x1b[20;01HVotre choix ? ";

static void write_all(const char* data, size_t size) {
    while (size > 0) {
        ssize_t n = write(STDOUT_FILENO, data, size);
        if (n <= 0) return;
        data += n;
        size -= (size_t)n;
    }
}

int main(void) {
    struct termios saved;
    int terminal = isatty(STDIN_FILENO) && tcgetattr(STDIN_FILENO, &saved) == 0;
    if (terminal) {
        struct termios raw = saved;
        raw.c_lflag &= ~(tcflag_t)(ECHO | ICANON | IEXTEN);
        raw.c_lflag |= ISIG;
        raw.c_iflag &= ~(tcflag_t)(ICRNL | IXON);
        raw.c_oflag &= ~(tcflag_t)OPOST;
        raw.c_cc[VMIN] = 1;
        raw.c_cc[VTIME] = 0;
        tcsetattr(STDIN_FILENO, TCSANOW, &raw);
        write_all(kEnterScreen, sizeof kEnterScreen - 1);
    }
    write_all(kFrame, sizeof kFrame - 1);
    char key;
    ssize_t n = read(STDIN_FILENO, &key, 1);
    (void)n;
    if (terminal) {
        write_all(kLeaveScreen, sizeof kLeaveScreen - 1);
        tcsetattr(STDIN_FILENO, TCSANOW, &saved);
    }
    return 0;
}
