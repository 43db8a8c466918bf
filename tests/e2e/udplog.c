/* A stand-in for a neighbour that only listens. Usage: udplog ADDRESS PORT FILE: appends
 * every datagram that comes to ADDRESS:PORT to FILE, one line of hex bytes each, flushed
 * at once. Runs until killed. */
#include <arpa/inet.h>
#include <netinet/in.h>
#include <stdio.h>
#include <stdlib.h>
#include <sys/socket.h>

int main(int argc, char** argv)
{
    if (argc != 4) {
        fprintf(stderr, "usage: udplog ADDRESS PORT FILE\n");
        return 2;
    }
    int fd = socket(AF_INET, SOCK_DGRAM, 0);
    struct sockaddr_in sin = {0};
    sin.sin_family = AF_INET;
    sin.sin_port = htons((unsigned short)atoi(argv[2]));
    if (fd < 0 || inet_pton(AF_INET, argv[1], &sin.sin_addr) != 1
        || bind(fd, (struct sockaddr*)&sin, sizeof sin) != 0) {
        perror("udplog");
        return 1;
    }
    FILE* out = fopen(argv[3], "a");
    if (!out) {
        perror(argv[3]);
        return 1;
    }
    for (;;) {
        unsigned char buffer[64];
        ssize_t n = recv(fd, buffer, sizeof buffer, 0);
        if (n < 0)
            continue;
        for (ssize_t i = 0; i < n; ++i)
            fprintf(out, "%s%02x", i ? " " : "", buffer[i]);
        fputc('\n', out);
        fflush(out);
    }
}
