// Paragraphs of the agreement: headings stand alone, numbered and lettered clauses start new lines.

const HEADING = /^\d+\.[ \t]+[A-ZА-ЯІЇЄҐ]{2}/u;
const LIST_LINE = /^(?:(?:\d+\.)+|[a-zа-яії]\))[ \t]/u;

export function isLegalHeading(paragraph: string): boolean {
  return HEADING.test(paragraph);
}

export function splitLegalText(text: string): string[] {
  const paragraphs: string[] = [];
  for (const block of text.replace(/\r\n/g, "\n").split(/\n(?:[ \t]*\n)+/)) {
    let current = "";
    for (const line of block.split("\n").map((l) => l.trim()).filter(Boolean)) {
      if (HEADING.test(line)) {
        if (current) paragraphs.push(current);
        paragraphs.push(line);
        current = "";
      } else if (current) {
        current += (LIST_LINE.test(line) ? "\n" : " ") + line;
      } else {
        current = line;
      }
    }
    if (current) paragraphs.push(current);
  }
  return paragraphs;
}
