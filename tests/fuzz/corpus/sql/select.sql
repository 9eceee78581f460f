SELECT TOP 5 a.X, :P1, &Macro FROM JAIL.dbo.CFGJUDGE a (nolock) WHERE N = N'it''s' -- c
ORDER BY a.X