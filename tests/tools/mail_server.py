#!/usr/bin/python3
"""The maker's mail server for tests: aiosmtpd on 127.0.0.1 at a free port, printed as its
first line; every message received is saved as mail-N.eml in --folder. With
--refuse-recipient every recipient is refused."""
import argparse
import os
import signal
import socket

from aiosmtpd.controller import Controller


class Saver:
    def __init__(self, folder, refuse):
        self.folder = folder
        self.refuse = refuse

    async def handle_RCPT(self, server, session, envelope, address, rcpt_options):
        if self.refuse:
            return "550 5.1.1 No such user here"
        envelope.rcpt_tos.append(address)
        return "250 OK"

    async def handle_DATA(self, server, session, envelope):
        count = len(os.listdir(self.folder))
        name = os.path.join(self.folder, "mail-%d.eml" % (count + 1))
        with open(name + ".part", "wb") as out:
            out.write(envelope.original_content or envelope.content)
        os.rename(name + ".part", name)
        return "250 Message accepted"


def free_port():
    with socket.socket() as probe:
        probe.bind(("127.0.0.1", 0))
        return probe.getsockname()[1]


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--folder", required=True)
    parser.add_argument("--refuse-recipient", action="store_true")
    args = parser.parse_args()
    port = free_port()
    controller = Controller(Saver(args.folder, args.refuse_recipient), hostname="127.0.0.1",
                            port=port)
    controller.start()
    print(port, flush=True)
    signal.sigwait({signal.SIGTERM, signal.SIGINT})
    controller.stop()


if __name__ == "__main__":
    signal.pthread_sigmask(signal.SIG_BLOCK, {signal.SIGTERM, signal.SIGINT})
    main()
