#!/usr/bin/python3
"""Reads a received mail as an independent checker: prints JSON with the decoded subject,
From, To, the text part's charset and decoded text, and the attachments, each saved into
the output folder."""
import email
import email.header
import json
import os
import sys


def main():
    mail_file, out_folder = sys.argv[1], sys.argv[2]
    with open(mail_file, "rb") as f:
        message = email.message_from_bytes(f.read())
    result = {
        "subject": str(email.header.make_header(email.header.decode_header(message["Subject"]))),
        "from": message["From"],
        "to": message["To"],
        "texts": [],
        "attachments": [],
    }
    for part in message.walk():
        if part.is_multipart():
            continue
        name = part.get_filename()
        payload = part.get_payload(decode=True)
        if name:
            path = os.path.join(out_folder, os.path.basename(name))
            with open(path, "wb") as out:
                out.write(payload)
            result["attachments"].append({"name": name, "path": path})
        else:
            charset = part.get_content_charset()
            result["texts"].append({"charset": charset, "text": payload.decode(charset)})
    print(json.dumps(result, ensure_ascii=False))


if __name__ == "__main__":
    main()
