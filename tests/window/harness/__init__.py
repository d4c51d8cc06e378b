"""The real-window flow suite's harness: the program under WebKitWebDriver in an X server of its
own (app), real X input (desktop), loopback fakes (fakes), pictures (media), what lands on disk
(disk) and the program's texts (texts)."""
